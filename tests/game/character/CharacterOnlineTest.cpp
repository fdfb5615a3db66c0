// Character mode online: the model, getting out and in and the dances reach the others
// as buffered calls, and a player who joins late sees the last of them.
#include "../online/OnlineFixture.h"
#include "content/characters/CharacterModels.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "engine/ui/Text.h"
#include "game/driving/VehicleAudio.h"
#include "game/online/NamePlate.h"

namespace kemudi::test {
namespace {

using net::Value;

class CharacterOnline : public OnlineTest {
protected:
    CharacterOnline() {
        Prefs::SetString("GameType", "Online");
        content::RegisterVehicleTemplates();
        content::RegisterCharacterTemplates();
        LoadScene("Play", [](Scene& s) { s.CreateObject("Ground"); });
    }
    static CharacterManager& DriverOf(GameObject& vehicle) {
        return *vehicle.Get<VehicleAudio>().Driver->GetComponent<CharacterManager>();
    }
    // The walker's name label and the plate it sits on.
    static GameObject& NamePlateOf(const CharacterManager& driver) {
        EXPECT_TRUE(driver.namePlayer);
        return driver.namePlayer->transform().Parent()->gameObject();
    }
};

TEST_F(CharacterOnline, ALateJoinerSeesTheOtherDriverOutInTheLastDanceWithTheirModel) {
    Device& andi = DeviceInRoom("Andi", "Room One", true);
    const std::int32_t id = andi.client.AllocateViewId();
    andi.client.SendInstantiate(id, "Vehicles/Van", {0, 0, 0}, {0, 0, 0, 1});
    const std::pair<const char*, net::Args> calls[] = {{"RPC_Character", {Value(2)}},
                                                       {"RPC_turunKendaraan", {}},
                                                       {"RPC_Dancing", {Value(1)}},
                                                       {"RPC_Dancing", {Value(3)}}};
    for (const auto& [method, args] : calls)
        andi.client.SendRpc(id, method, net::RpcTarget::OthersBuffered, args);
    Frames(3);

    GameJoins();
    Frames(3);
    net::NetworkView* view = Net().Find(id);
    ASSERT_TRUE(view);
    CharacterManager& driver = DriverOf(view->gameObject());
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;  // every call found its method
    EXPECT_FALSE(driver.Driving);
    EXPECT_EQ(driver.transform().Parent(), nullptr);
    EXPECT_EQ(driver.Character->name, "Rina(Clone)");
    EXPECT_EQ(driver.animator->GetCurrentStateName(0), "Dance 3");
    EXPECT_TRUE(driver.Communicator->ActiveSelf());
    EXPECT_FALSE(driver.CarSound->ActiveSelf());
    EXPECT_EQ(driver.DoorSensor->tag, "Untagged");  // not our vehicle: no way in
    // The others see the walker's name, as they see it over the vehicle.
    EXPECT_EQ(driver.namePlayer->text, "Andi");
    EXPECT_TRUE(NamePlateOf(driver).ActiveSelf());

    // Our joystick does not walk another player's character.
    Input::State().SetAxis("VerticalJoystick", 1.0f);
    Frames(5);
    EXPECT_EQ(driver.GetComponent<CharacterInput>()->Accell, 0.0f);
}

TEST_F(CharacterOnline, OurDriverSendsItsModelOnceAndItsActionsAfterRunningThem) {
    Device& andi = JoinRoomOne();
    Prefs::SetInt("CharacterID", 1);
    GameObject* van = Net().Instantiate("Vehicles/Van", Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(van);
    Frames(3);
    CharacterManager& driver = DriverOf(*van);
    const std::string view = "rpc " + std::to_string(van->Get<net::NetworkView>().viewID) + " ";
    EXPECT_EQ(driver.Character->name, "Joko(Clone)");
    EXPECT_EQ(andi.Count(view + "RPC_Character(1)"), 1);
    EXPECT_EQ(driver.DoorSensor->tag, "BikeTrigger");

    driver.turunKendaraan();
    EXPECT_FALSE(driver.Driving);  // at once, not when a call comes back
    EXPECT_TRUE(driver.Communicator->ActiveSelf());
    Frames(1);
    // Our own name is not shown over our own walker.
    GameObject& plate = NamePlateOf(driver);
    EXPECT_TRUE(plate.ActiveSelf());
    EXPECT_FALSE(plate.GetComponent<NamePlate>()->visible);
    EXPECT_FALSE(driver.namePlayer->gameObject().ActiveSelf());
    driver.PlayDancing(2);
    EXPECT_EQ(driver.animator->GetCurrentStateName(0), "Dance 2");
    driver.naikKendaraan();
    Frames(3);
    EXPECT_EQ(andi.Count(view + "RPC_turunKendaraan()"), 1);
    EXPECT_EQ(andi.Count(view + "RPC_Dancing(2)"), 1);
    EXPECT_EQ(andi.Count(view + "RPC_naikKendaraan()"), 1);
    EXPECT_FALSE(driver.Communicator->ActiveSelf());
    EXPECT_FALSE(plate.ActiveSelf());  // back at the wheel: the vehicle's plate names us
}

}  // namespace
}  // namespace kemudi::test
