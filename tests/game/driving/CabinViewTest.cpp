// What follows the camera rig's mode: the vehicle's view (wheel model, driver model,
// interior mirror) and the interior or exterior engine recording.
#include <vector>

#include "DrivingFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/cameras/CameraController.h"
#include "game/driving/EngineSound.h"
#include "game/driving/VehicleInput.h"
#include "game/cameras/VehicleView.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

class VehicleViewTest : public DrivingTest {
protected:
    VehicleViewTest() { Prefs::SetString("GameType", "Offline"); }
    VehicleView& MakeVehicle(const char* name, bool kit = false) {
        auto& v = GameObject::Create(name);
        if (kit) {
            BuildVehicle(v, VehicleSetup::Van());
            v.AddComponent<VehicleInput>();
        }
        v.AddComponent<net::NetworkView>();
        auto& view = v.AddComponent<VehicleView>();
        view.Driver = GameObject::Create("DriverModel", &v.transform());
        view.Spion = GameObject::Create("Spion", &v.transform());
        view.Spion->SetActive(false);
        view.steeringWheel = GameObject::Create("Steer", &v.transform());
        return view;
    }
    CameraController& MakeRig() {
        return GameObject::Create("Camera").AddComponent<CameraController>();
    }
};

TEST_F(VehicleViewTest, WheelModelTurnsHalfItsRangeEachWayAtFullLock) {
    auto& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {100, 1, 100};
    auto& view = MakeVehicle("Van", /*kit=*/true);
    view.steeringWheel->transform().SetLocalEulerAngles({20, 0, 0});  // a tilted column
    auto& kit = view.gameObject().Get<VehicleController>();
    for (float lock : {540.0f, -540.0f, 0.0f}) {
        Setir::wheelAngle = lock;
        rt().FixedSteps(60);  // the kit turns its wheels at its own speed
        const float share = kit.CurrentSteerAngle() / kit.MaxSteerAngle();
        EXPECT_NEAR(share, lock / 540.0f, 1e-3f);
        const Vec3 e = view.steeringWheel->transform().LocalEulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, -310.0f * share), 0.0f, 0.05f) << lock;
        EXPECT_NEAR(e.x, 20.0f, 1e-3f);  // the column's tilt is kept
    }
}

TEST_F(VehicleViewTest, DriverModelAndMirrorFollowTheCameraMode) {
    auto& rig = MakeRig();
    auto& own = MakeVehicle("Own");
    auto& other = MakeVehicle("Other");
    // Online, the other player's copy is not ours: it has no network view of its own.
    Destroy(other.gameObject().Get<net::NetworkView>());
    Prefs::SetString("GameType", "Online");
    Prefs::SetInt("mirror", 1);
    rt().Frame(0.02f);
    EXPECT_TRUE(own.Driver->ActiveSelf());
    EXPECT_FALSE(own.Spion->ActiveSelf());

    rig.mode = CameraController::kDriver;
    rt().Frame(0.02f);
    EXPECT_FALSE(own.Driver->ActiveSelf());
    EXPECT_TRUE(own.Spion->ActiveSelf());
    EXPECT_FALSE(other.Driver->ActiveSelf());  // every driver hides in the cabin view
    EXPECT_FALSE(other.Spion->ActiveSelf());   // another player's mirror never shows

    // The mirror setting turned off keeps a shown mirror until the camera leaves.
    Prefs::SetInt("mirror", 0);
    rt().Frame(0.02f);
    EXPECT_TRUE(own.Spion->ActiveSelf());
    rig.mode = CameraController::kOrbit;
    rt().Frame(0.02f);
    EXPECT_FALSE(own.Spion->ActiveSelf());
    EXPECT_TRUE(own.Driver->ActiveSelf());
    EXPECT_TRUE(other.Driver->ActiveSelf());
    rig.mode = CameraController::kDriver;
    rt().Frame(0.02f);
    EXPECT_FALSE(own.Spion->ActiveSelf());  // setting off: not shown again
}

TEST_F(VehicleViewTest, GenerateFillsFromNamedObjects) {
    auto& v = GameObject::Create("Bus");
    auto& view = v.AddComponent<VehicleView>();
    auto& eye = GameObject::Create("DriverCam", &v.transform());
    auto& wheel = GameObject::Create("Steer", &v.transform());
    view.Generate();
    EXPECT_TRUE(view.driverView == &eye);
    EXPECT_TRUE(view.steeringWheel == &wheel);
    EXPECT_FALSE(view.Spion);  // none in the scene: left as it was
}

std::shared_ptr<AudioClip> Tone(const char* name) {
    return AudioClip::Create(name, std::vector<float>(4800, 0.1f), 1, 48000);
}

TEST_F(DrivingTest, EngineRecordingFollowsTheCameraIntoAndOutOfTheCabin) {
    auto& rig = GameObject::Create("Camera");
    auto& cameras = rig.AddComponent<CameraController>();
    auto& go = GameObject::Create("EngineSound");
    auto& source = go.AddComponent<AudioSource>();
    source.playOnAwake = false;
    auto& sound = go.AddComponent<EngineSound>();
    sound.audioClipInt = Tone("interior");
    sound.audioClipExt = Tone("exterior");
    struct Step {
        int mode;
        const char* clip;  // expected after the frame; nullptr: none set yet
        int currentCamera;
    };
    const Step steps[] = {
        {CameraController::kLookAt, nullptr, 0},  // look-at sets nothing, even first
        {CameraController::kFollow, "exterior", 1},
        {CameraController::kOrbit, "exterior", 2},
        {CameraController::kDriver, "interior", 3},
        {CameraController::kLookAt, "interior", 3},  // keeps the interior recording
        {CameraController::kFree, "interior", 3},
        {CameraController::kCinematic, "exterior", 4},
        {CameraController::kDriver, "interior", 3},
    };
    for (const Step& s : steps) {
        cameras.mode = s.mode;
        rt().Frame(0.02f);
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(sound.currentCamera, s.currentCamera);
        if (s.clip) {
            ASSERT_TRUE(source.clip);
            EXPECT_EQ(source.clip->name(), s.clip);
        } else {
            EXPECT_FALSE(source.clip);
        }
    }
    // A steady mode leaves the source alone: a clip put there by hand stays.
    source.clip = Tone("other");
    rt().Frame(0.02f);
    EXPECT_EQ(source.clip->name(), "other");
}

}  // namespace
}  // namespace kemudi::test
