// The equipment action rule: offline the effect runs here; online it goes as a
// buffered call, to all (the presser's copy changes when its call comes back) or, after
// running here, to the others; any other game type does nothing.
#include "OnlineFixture.h"
#include "engine/core/Templates.h"
#include "game/calls/EquipmentAction.h"
#include "game/equipment/VehicleWiper.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi::test {

// Stands in for an equipment component: a toggle sent to all, a sound sent to others.
class TestLamp : public Behaviour {
public:
    // A toggle shows a wrong number of runs: a second run would put it back to false.
    bool isShowing = false;
    // A counter, so that a sound run both here and through an echoed call would show as 2.
    int bells = 0;
    // Stays -1 until a siren call has run, which keeps "never called" apart from siren 0.
    int lastSirene = -1;
    void RPC_Lampu() { isShowing = !isShowing; }
    void RPC_Bel() { ++bells; }
    void RPC_Sirene(int nomor) { lastSirene = nomor; }

    EquipmentAction::Outcome TombolLampu() {
        return EquipmentAction::Run(GetComponent<net::NetworkView>(), "RPC_Lampu",
                                    EquipmentAction::Form::All, [this] { RPC_Lampu(); });
    }
    EquipmentAction::Outcome TombolBel() {
        return EquipmentAction::Run(GetComponent<net::NetworkView>(), "RPC_Bel",
                                    EquipmentAction::Form::Sound, [this] { RPC_Bel(); });
    }
};
// Calls travel by method name, so the name registered here and the string given to Run have to be
// the same.
KEMUDI_RPC(TestLamp, RPC_Lampu);
KEMUDI_RPC(TestLamp, RPC_Bel);
KEMUDI_RPC(TestLamp, RPC_Sirene);

namespace {

using Outcome = EquipmentAction::Outcome;

class Rule : public OnlineTest {
protected:
    Rule() {
        rt.templateFactories["LampCar"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<TestLamp>();
        };
        rt.templateFactories["WiperCar"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            auto& sound = GameObject::Create("wiper_Suara", &root.transform());
            root.AddComponent<VehicleWiper>().SuaraWiper = sound;
        };
    }
    // The game in a room with another device, and its own networked car.
    TestLamp& OwnCarInRoom() {
        other = &JoinRoomOne();
        GameObject& car = OwnCopy("LampCar");
        viewId = car.Get<net::NetworkView>().viewID;
        return car.Get<TestLamp>();
    }
    std::string Call(const std::string& method, const std::string& args = "") const {
        return "rpc " + std::to_string(viewId) + " " + method + "(" + args + ") from 2";
    }
    Device* other = nullptr;
    std::int32_t viewId = 0;
};

TEST_F(Rule, OfflineRunsTheEffectHereAndSendsNothing) {
    Prefs::SetString("GameType", "Offline");
    auto& lamp = GameObject::Create("Car").AddComponent<TestLamp>();  // no view needed offline
    EXPECT_EQ(lamp.TombolLampu(), Outcome::RanLocally);
    EXPECT_EQ(lamp.TombolBel(), Outcome::RanLocally);
    EXPECT_TRUE(lamp.isShowing);
    EXPECT_EQ(lamp.bells, 1);
}

TEST_F(Rule, AnyOtherGameTypeDoesNothing) {
    auto& lamp = GameObject::Create("Car").AddComponent<TestLamp>();
    // The comparison is exact: a lower-case "online" or a trailing space after "Offline" already
    // counts as an unknown type.
    for (const char* type : {"", "online", "Offline ", "Multiplayer"}) {
        Prefs::SetString("GameType", type);
        EXPECT_EQ(lamp.TombolLampu(), Outcome::Nothing) << type;
        EXPECT_EQ(lamp.TombolBel(), Outcome::Nothing) << type;
    }
    Prefs::DeleteKey("GameType");  // absent reads as empty
    EXPECT_EQ(lamp.TombolLampu(), Outcome::Nothing);
    EXPECT_FALSE(lamp.isShowing);
    EXPECT_EQ(lamp.bells, 0);
}

TEST_F(Rule, OnlineAllFormChangesThePressersCopyOnlyThroughTheReturningCall) {
    Prefs::SetString("GameType", "Online");
    TestLamp& lamp = OwnCarInRoom();
    EXPECT_EQ(lamp.TombolLampu(), Outcome::Sent);
    // No frame has run yet, so the lamp is still off although the call is on its way. The next
    // frame brings it back and toggles the lamp once.
    EXPECT_FALSE(lamp.isShowing);
    Frames(1);
    EXPECT_TRUE(lamp.isShowing);
    EXPECT_TRUE(other->Saw(Call("RPC_Lampu")));
}

TEST_F(Rule, OnlineSoundFormSoundsHereAtOnceAndOnTheOthersThroughTheCall) {
    Prefs::SetString("GameType", "Online");
    TestLamp& lamp = OwnCarInRoom();
    EXPECT_EQ(lamp.TombolBel(), Outcome::RanAndSent);
    EXPECT_EQ(lamp.bells, 1);
    Frames(2);
    EXPECT_EQ(lamp.bells, 1);  // not echoed back
    EXPECT_TRUE(other->Saw(Call("RPC_Bel")));
    // Arguments travel in order with the call.
    EXPECT_EQ(EquipmentAction::Run(
                  &lamp.gameObject().Get<net::NetworkView>(), "RPC_Sirene",
                  EquipmentAction::Form::Sound, [&] { lamp.RPC_Sirene(2); }, 2),
              Outcome::RanAndSent);
    Frames(1);
    EXPECT_TRUE(other->Saw(Call("RPC_Sirene", "2")));
}

TEST_F(Rule, CallsAreBufferedForPlayersWhoJoinLater) {
    Prefs::SetString("GameType", "Online");
    TestLamp& lamp = OwnCarInRoom();
    lamp.TombolLampu();
    lamp.TombolLampu();
    lamp.TombolLampu();
    lamp.TombolBel();
    Frames(2);
    Device& late = DeviceInRoom("Cici", "Room One", false);
    EXPECT_EQ(late.Count(Call("RPC_Lampu")), 1);  // three toggles kept as one
    EXPECT_EQ(late.Count(Call("RPC_Bel")), 0);    // the state replays, a past sound does not
    EXPECT_TRUE(lamp.isShowing);
}

TEST_F(Rule, TheGameTypeIsReadAnewAtEveryAction) {
    Prefs::SetString("GameType", "Online");
    TestLamp& lamp = OwnCarInRoom();
    lamp.TombolLampu();
    Prefs::SetString("GameType", "Offline");
    // The online call is sent but not yet back, so this local toggle takes the lamp from off to on
    // first. The returning call then takes it from on to off.
    EXPECT_EQ(lamp.TombolLampu(), Outcome::RanLocally);  // local at once, nothing sent
    EXPECT_TRUE(lamp.isShowing);
    Frames(2);
    EXPECT_FALSE(lamp.isShowing);  // the online call came back after it
    EXPECT_EQ(other->Count(Call("RPC_Lampu")), 1);
}

TEST_F(Rule, OnlineOutsideARoomTheAllFormDoesNothingAndTheOthersFormStillRunsHere) {
    Prefs::SetString("GameType", "Online");
    // Created locally and not through Net(), since there is no room to create it in.
    GameObject* car = Instantiate("LampCar");
    ASSERT_TRUE(car);
    auto& lamp = car->Get<TestLamp>();
    EXPECT_EQ(lamp.TombolLampu(), Outcome::Nothing);
    // The Others form runs its effect before trying to send, so the bell still counts 1 and the
    // outcome is RanLocally, not RanAndSent.
    EXPECT_EQ(lamp.TombolBel(), Outcome::RanLocally);
    EXPECT_FALSE(lamp.isShowing);
    EXPECT_EQ(lamp.bells, 1);
    EXPECT_TRUE(log.Contains("RPC RPC_Lampu not sent: not in a room"));
}

TEST_F(Rule, AlwaysLocalFormRunsHereInEveryModeAndOnlineAlsoGoesToTheOthers) {
    Prefs::SetString("GameType", "Online");
    TestLamp& lamp = OwnCarInRoom();
    auto* view = &lamp.gameObject().Get<net::NetworkView>();
    EXPECT_EQ(EquipmentAction::RunAlwaysLocal(
                  view, "RPC_Dancing", [&] { lamp.RPC_Bel(); }, 1),
              Outcome::RanAndSent);
    Prefs::SetString("GameType", "Offline");
    EXPECT_EQ(EquipmentAction::RunAlwaysLocal(
                  view, "RPC_Dancing", [&] { lamp.RPC_Bel(); }, 1),
              Outcome::RanLocally);
    Frames(2);
    EXPECT_EQ(lamp.bells, 2);
    EXPECT_EQ(other->Count(Call("RPC_Dancing", "1")), 1);
}

TEST_F(Rule, StartupSyncOnlyOnTheOwnersDeviceInAnOnlinePlayScene) {
    Prefs::SetString("GameType", "Online");
    // The scene can be empty, but its name has to be "Play", and it is loaded first so that the
    // car is created in it.
    LoadScene("Play", [](Scene&) {});
    TestLamp& lamp = OwnCarInRoom();
    auto* own = &lamp.gameObject().Get<net::NetworkView>();
    EXPECT_TRUE(EquipmentAction::IsStartupSync(own));

    const auto id = other->client.AllocateViewId();
    // The other device announces a car under an id of its own. After the frames this game holds a
    // copy with a view it does not own.
    other->client.SendInstantiate(id, "LampCar", {}, {});
    Frames(2);
    ASSERT_TRUE(Net().Find(id));
    EXPECT_FALSE(EquipmentAction::IsStartupSync(Net().Find(id)));  // another player's copy
    Prefs::SetString("GameType", "Offline");
    EXPECT_FALSE(EquipmentAction::IsStartupSync(own));
    EXPECT_FALSE(EquipmentAction::IsStartupSync(nullptr));
}

TEST_F(Rule, TheWipersRunOnEveryCopyAndALaterJoinerSeesThemRunning) {
    Prefs::SetString("GameType", "Offline");
    auto& offline = GameObject::Create("Van");
    auto& sound = GameObject::Create("wiper_Suara", &offline.transform());
    auto& w = offline.AddComponent<VehicleWiper>();
    w.SuaraWiper = sound;
    Frames(1);
    w.TombolWiper();
    EXPECT_TRUE(w.isRunning);
    EXPECT_TRUE(sound.ActiveSelf()) << "the sound loop plays and the arms follow it";
    w.TombolWiper();
    EXPECT_FALSE(sound.ActiveSelf());

    Prefs::SetString("GameType", "Online");
    other = &JoinRoomOne();
    GameObject& car = OwnCopy("WiperCar");
    viewId = car.Get<net::NetworkView>().viewID;
    auto& mine = car.Get<VehicleWiper>();
    mine.TombolWiper();
    EXPECT_FALSE(mine.isRunning) << "the presser's copy changes when its call returns";
    Frames(1);
    EXPECT_TRUE(mine.isRunning);
    EXPECT_TRUE(other->Saw(Call("RPC_Wiper")));
    Frames(1);
    Device& late = DeviceInRoom("Cici", "Room One", false);
    EXPECT_EQ(late.Count(Call("RPC_Wiper")), 1);
}

}  // namespace
}  // namespace kemudi::test
