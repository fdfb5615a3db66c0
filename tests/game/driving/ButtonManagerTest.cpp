// The button hub's part in driving, and the vehicle's own online switch.
#include "DrivingFixture.h"
#include "engine/core/Templates.h"
#include "game/cameras/CameraController.h"
#include "game/play/ButtonManager.h"
#include "game/driving/VehicleAudio.h"
#include "game/play/VehicleManager.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

// Exercises two pieces: the hub that ties a vehicle to the camera rig and the two panels, and the
// manager that switches a vehicle's own parts. The hub tests create their vehicles, then the hub
// through MakeHub, and run a frame before reading what it resolved. The manager test works from a
// registered template instead and repeats scene load and instantiation on a new runtime for each
// row of its table.
class HubTest : public DrivingTest {
protected:
    // The hub, the rig, and the two panels, with the hub switched off until wanted.
    ButtonManager& MakeHub() {
        auto& rig = GameObject::Create("Camera");
        camera = &rig.AddComponent<CameraController>();
        auto& go = GameObject::Create("ButtonManager");
        auto& hub = go.AddComponent<ButtonManager>();
        hub.cameraController = camera;
        hub.CharacterController = GameObject::Create("CharacterController");
        hub.VehicleController = GameObject::Create("VehicleController");
        // Starts off so that finding it active after a frame proves the hub turned it on.
        hub.VehicleController->SetActive(false);
        return hub;
    }
    GameObject& MakeVehicle(const char* name) {
        auto& v = GameObject::Create(name);
        v.tag = "Player";
        // The child's name matters: the first test finds it again by "Driver" to compare with what
        // the hub picked.
        v.AddComponent<VehicleAudio>().Driver = GameObject::Create("Driver", &v.transform());
        return v;
    }
    CameraController* camera = nullptr;
};

TEST_F(HubTest, HandedVehicleWinsOverTheTagAndGoesToTheRig) {
    // A decoy with the same tag, created first, so a hub that searched by tag despite the handed
    // vehicle could end up with this one.
    MakeVehicle("Placed");
    auto& spawned = MakeVehicle("Spawned");
    auto& hub = MakeHub();
    hub.Player = spawned;  // as the offline spawner does before the first frame
    rt().Frame(0.02f);
    EXPECT_TRUE(camera->Player == &spawned);
    EXPECT_TRUE(hub.vehicleAudio == spawned.GetComponent<VehicleAudio>());
    EXPECT_TRUE(hub.Driver == spawned.transform().Find("Driver")->gameObject());
    EXPECT_FALSE(hub.CharacterController->ActiveSelf());
    EXPECT_TRUE(hub.VehicleController->ActiveSelf());
}

TEST_F(HubTest, WithoutAHandedVehicleTheTagFindsIt) {
    auto& van = MakeVehicle("Van");
    auto& hub = MakeHub();
    rt().Frame(0.02f);
    EXPECT_TRUE(hub.Player == &van);
    EXPECT_TRUE(camera->Player == &van);
}

TEST_F(HubTest, SpeedIsTruncatedTowardZero) {
    auto& van = MakeVehicle("Van");
    auto& hub = MakeHub();
    rt().Frame(0.02f);
    auto& audio = van.Get<VehicleAudio>();
    // 0.9 must show 0 and 57.99 must show 57, where rounding would give 1 and 58.
    for (auto [speed, shown] : {std::pair{0.9f, 0}, {1.0f, 1}, {57.99f, 57}, {0.0f, 0}}) {
        audio.Speed = speed;  // no body here, so nothing overwrites it
        // The hub copies the speed during a frame, so each new value needs one before it can be
        // read.
        rt().Frame(0.02f);
        EXPECT_EQ(hub.Speed, shown) << speed;
    }
}

// A vehicle template as the content builds it: audio child, online child, view, stream.
void RegisterVehicle() {
    Templates::Register("Test/Van", [](GameObject& root) {
        root.tag = "Player";
        auto& audio = GameObject::Create("Audio", &root.transform());
        auto& online = GameObject::Create("Online", &root.transform());
        root.AddComponent<VehicleAudio>();
        root.AddComponent<net::NetworkView>();
        root.AddComponent<VehicleNetwork>();
        auto& manager = root.AddComponent<VehicleManager>();
        manager.Audio = audio;
        manager.Online = online;
    });
}

TEST_F(DrivingTest, VehicleManagerSwitchesOnlinePartsAndSilencesTheShowroom) {
    struct Case {
        const char* scene;
        const char* gameType;
        bool audio, sound, online, view, stream;
    };
    // Authored: everything on.
    const Case cases[] = {
        {"Play", "Offline", true, true, false, false, false},
        {"Play", "Online", true, true, true, true, true},
        {"Play", "", true, true, true, true, true},
        {"Menu", "Online", false, false, false, false, false},
        {"Menu", "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + "/" + c.gameType);
        Fresh();
        // Set before the van exists, so the manager already finds this row's game type when it
        // wakes.
        Prefs::SetString("GameType", c.gameType);
        RegisterVehicle();
        LoadScene(c.scene, [](Scene& s) { s.CreateObject("Ground"); });
        // No frame runs between this and the checks, so the switching has to be complete when
        // Instantiate returns. The template fills only Audio and Online; the manager finds the
        // three components itself.
        GameObject* van = Instantiate("Test/Van");
        ASSERT_NE(van, nullptr);
        auto& manager = van->Get<VehicleManager>();
        EXPECT_EQ(manager.vehicleAudio->Enabled(), c.audio);
        EXPECT_EQ(manager.Audio->ActiveSelf(), c.sound);
        EXPECT_EQ(manager.Online->ActiveSelf(), c.online);
        EXPECT_EQ(manager.networkView->Enabled(), c.view);
        EXPECT_EQ(manager.vehicleNetwork->Enabled(), c.stream);
    }
}

}  // namespace
}  // namespace kemudi::test
