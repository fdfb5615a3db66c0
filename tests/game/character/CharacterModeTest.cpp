// The driver: seated with hands and feet on the controls, out at PersonPoint, walking,
// jumping, back in through the door zone; and what it does with calls from other players.
#include "../equipment/TestInput.h"
#include "CharacterFixture.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiBuilder.h"
#include "game/cameras/CameraController.h"
#include "game/character/CharacterCamera.h"
#include "game/play/ButtonManager.h"
#include "game/driving/VehicleAudio.h"
#include "game/cameras/VehicleView.h"

namespace kemudi::test {
namespace {

float Yaw(const Transform& t) { return t.EulerAngles().y; }

TEST_F(CharacterTest, SeatedOutAtPersonPointWalkingAndBackInTheSeat) {
    GameObject& van = SpawnVan();
    Transform& body = driver->transform();
    ASSERT_TRUE(driver->Character);
    EXPECT_EQ(driver->Character->name, "Budi(Clone)");  // "CharacterID" absent: the first
    EXPECT_EQ(Anim().GetCurrentStateName(0), "Drive");
    EXPECT_EQ(Anim().GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);
    EXPECT_NEAR(glm::length(Anim().GetIKPosition(AvatarIKGoal::LeftFoot) -
                            driver->leftFoot->transform().Position()),
                0.0f, 1e-4f);
    EXPECT_TRUE(driver->characterRigidbody->isKinematic);
    EXPECT_FALSE(driver->characterCollider->Enabled());
    EXPECT_EQ(driver->gameObject().tag, "Untagged");

    // Out: at PersonPoint, upright, free of the vehicle, the engine sound off.
    driver->turunKendaraan();
    const Transform& point = driver->PersonPoint->transform();
    EXPECT_EQ(body.Parent(), nullptr);
    EXPECT_NEAR(glm::length(body.Position() - point.Position()), 0.0f, 1e-4f);
    EXPECT_NEAR(body.EulerAngles().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(body), Yaw(point)), 0.0f, 1e-3f);
    EXPECT_EQ(driver->gameObject().tag, "Player");
    EXPECT_FALSE(driver->CarSound->ActiveSelf());
    EXPECT_FALSE(driver->vehicleAudio->Enabled());
    EXPECT_FALSE(driver->characterRigidbody->isKinematic);
    rt().FixedSteps(5);
    EXPECT_TRUE(driver->SensorButtonDriving);  // PersonPoint lies in the door zone
    EXPECT_EQ(Anim().GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);

    // Walking straight ahead for a second and a half (no camera: along its own facing).
    driver->characterController->m_Move = body.Forward();
    const Vec3 start = body.Position();
    rt().FixedSteps(75);
    EXPECT_GT(glm::length(body.Position() - start), 4.0f);
    EXPECT_FALSE(driver->SensorButtonDriving);  // out of the zone
    EXPECT_EQ(Anim().GetCurrentStateName(0), "Walk");
    EXPECT_GT(Walker().m_StepCycle, 1.0f);  // footsteps came round

    // In again: seated from the next frame, however far it walked.
    driver->characterController->m_Move = Vec3(0.0f);
    driver->naikKendaraan();
    EXPECT_TRUE(driver->Driving);
    EXPECT_TRUE(driver->characterRigidbody->isKinematic);
    EXPECT_TRUE(driver->CarSound->ActiveSelf());
    rt().Frame(0.02f);
    EXPECT_EQ(body.Parent(), &van.transform());
    EXPECT_NEAR(glm::length(body.LocalPosition() - driver->myPosition), 0.0f, 1e-4f);
    EXPECT_EQ(driver->gameObject().tag, "Untagged");
}

TEST_F(CharacterTest, AJumpOnlyWhileTheGroundRayHits) {
    SpawnVan();
    driver->turunKendaraan();
    rt().FixedSteps(30);  // settled on the ground
    auto& body = *driver->characterRigidbody;
    body.useGravity = false;
    const Vec3 ground = driver->transform().Position();
    // The ray starts 0.1 m above the feet and reaches 0.4 m down: ground 0.29 m below
    // the feet is hit, 0.31 m is not.
    for (auto [height, jumps] : {std::pair{0.0f, true}, {0.29f, true}, {0.31f, false}}) {
        SCOPED_TRACE(height);
        Anim().SetBool("jump", false);
        driver->transform().SetPosition(ground + Vec3(0, height, 0));
        body.SetVelocity(Vec3(0.0f));
        GameInput::PlayerJump();
        rt().Frame(0.02f);
        GameInput::PlayerJumpOff();
        EXPECT_EQ(Walker().Grounded, jumps);
        EXPECT_NEAR(body.Velocity().y, jumps ? Walker().jumpPower : 0.0f, 1e-3f);
        EXPECT_EQ(Anim().GetBool("jump"), jumps);
    }
}

TEST_F(CharacterTest, InputBehindTurnsAtTheStationaryRateKeepingItsVelocity) {
    SpawnVan();
    driver->turunKendaraan();
    Transform& body = driver->transform();
    Walker().m_Move = body.Forward();
    rt().FixedSteps(20);
    const Vec3 walking = Walker().move;
    ASSERT_GT(glm::length(walking), 3.0f);

    Walker().m_Move = -body.Forward();
    const float before = Yaw(body);
    rt().FixedSteps(1);
    // Half a turn asked for: pi radians times the stationary 180 per second, one step.
    EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(before, Yaw(body))), 0.02f * Mathf::PI * 180.0f, 0.05f);
    EXPECT_LT(Walker().accel, 0.0f);
    EXPECT_NEAR(glm::length(Walker().move - walking), 0.0f, 1e-4f);
}

TEST_F(CharacterTest, ACharacterOrADanceNumberFromAPeerOutsideItsListIsIgnored) {
    SpawnVan();
    LogCapture log;
    for (int sapi : {-1, 4, 1000}) driver->RPC_Character(sapi);
    EXPECT_EQ(driver->CharacterID, 0);
    EXPECT_EQ(driver->Character->name, "Budi(Clone)");
    for (int dance : {0, 4, -7}) driver->RPC_Dancing(dance);
    EXPECT_EQ(Anim().GetCurrentStateName(0), "Drive");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // one for each kind, however many came

    Ref<GameObject> old(driver->Character.Get());  // a weak handle: the model is freed
    driver->RPC_Character(3);
    driver->RPC_Dancing(2);
    rt().Frame(0.02f);
    EXPECT_EQ(driver->CharacterID, 3);
    EXPECT_EQ(driver->Character->name, "Sari(Clone)");  // natural order of "Character/"
    EXPECT_FALSE(old);                                  // the old model is gone
    EXPECT_EQ(Anim().GetCurrentStateName(0), "Dance 2");
}

// The hub with both panels, the minimap folder, the crane button, the rig and the
// walking camera, on the van.
class HubWalkTest : public CharacterTest {
protected:
    void SetUp() override {
        GameObject& van = SpawnVan();
        auto& rig = GameObject::Create("Camera");
        camera = &rig.AddComponent<CameraController>();
        van.Get<VehicleView>().cameraController = camera;  // the rig came after the van
        walkingCamera = &rig.AddComponent<CharacterCamera>();
        walkingCamera->SetEnabled(false);
        hub = &GameObject::Create("ButtonManager").AddComponent<ButtonManager>();
        hub->cameraController = camera;
        hub->characterCamera = walkingCamera;
        for (auto [field, name] : {std::pair{&hub->CharacterController, "CharacterController"},
                                   {&hub->VehicleController, "VehicleController"},
                                   {&hub->MinimapFolder, "Minimap"},
                                   {&hub->tombolCrane, "Crane"},
                                   {&hub->tombolNaik, "TombolRide"},
                                   {&hub->tombolTurun, "TombolWalk"}})
            *field = GameObject::Create(name);
        rt().Frame(0.02f);
    }
    CameraController* camera = nullptr;
    CharacterCamera* walkingCamera = nullptr;
    ButtonManager* hub = nullptr;
};

TEST_F(HubWalkTest, OutAndInSwapPanelsCamerasAndTheDrivingOnlyParts) {
    EXPECT_TRUE(hub->characterManager == driver);
    EXPECT_TRUE(walkingCamera->target == &driver->gameObject());
    EXPECT_TRUE(hub->tombolTurun->ActiveSelf());  // standing still
    EXPECT_FALSE(hub->tombolNaik->ActiveSelf());

    camera->mode = CameraController::kDriver;  // the cabin view hides the seated driver
    rt().Frame(0.02f);
    EXPECT_FALSE(driver->parentObject->ActiveSelf());
    hub->TombolWalk();
    rt().Frame(0.02f);
    EXPECT_TRUE(driver->parentObject->ActiveSelf());  // but not the one walking
    EXPECT_FALSE(driver->Driving);
    EXPECT_FALSE(hub->MinimapFolder->ActiveSelf());
    EXPECT_FALSE(hub->tombolCrane->ActiveSelf());
    EXPECT_FALSE(hub->VehicleController->ActiveSelf());
    EXPECT_TRUE(hub->CharacterController->ActiveSelf());
    EXPECT_FALSE(camera->Enabled());
    EXPECT_TRUE(walkingCamera->Enabled());
    rt().FixedSteps(5);
    EXPECT_TRUE(hub->SensorButtonDriving);
    EXPECT_TRUE(hub->tombolNaik->ActiveSelf());  // in the door zone
    EXPECT_FALSE(hub->MinimapFolder->ActiveSelf());

    // Two quick presses: two waits, each of which only shows the driving panel.
    camera->mode = CameraController::kOrbit;
    hub->TombolRide();
    rt().Frames(10, 0.02f);
    hub->TombolRide();
    EXPECT_TRUE(driver->Driving);
    EXPECT_TRUE(camera->Enabled());
    EXPECT_FALSE(walkingCamera->Enabled());
    EXPECT_TRUE(hub->MinimapFolder->ActiveSelf());
    EXPECT_TRUE(hub->tombolCrane->ActiveSelf());
    EXPECT_FALSE(hub->CharacterController->ActiveSelf());
    rt().Frames(2, 0.02f);
    EXPECT_EQ(camera->mode, CameraController::kFollow);
    EXPECT_FALSE(hub->VehicleController->ActiveSelf());
    rt().Frames(14, 0.02f);  // 0.52 s after the first press
    EXPECT_TRUE(hub->VehicleController->ActiveSelf());
    hub->VehicleController->SetActive(false);
    rt().Frames(12, 0.02f);  // the second wait ends
    EXPECT_TRUE(hub->VehicleController->ActiveSelf());
    EXPECT_FALSE(hub->CharacterController->ActiveSelf());
}

TEST_F(HubWalkTest, TheFKeyGetsOutAtStandstillAndInOnlyInTheDoorZone) {
    auto& keys = rt().Get<TestInput>();
    auto press = [&] {
        keys.Next([](InputState& in) { in.KeyDown("F"); });
        rt().Frame(0.02f);
        keys.Next([](InputState& in) { in.KeyUp("F"); });
        rt().Frame(0.02f);
    };
    hub->vehicleAudio->SetEnabled(false);  // hold the speed where the test puts it
    hub->vehicleAudio->Speed = 1.0f;
    press();
    EXPECT_TRUE(driver->Driving);  // moving: no getting out
    hub->vehicleAudio->Speed = 0.9f;
    press();
    EXPECT_FALSE(driver->Driving);
    driver->transform().SetPosition(driver->transform().Position() + Vec3(10, 0, 0));
    rt().FixedSteps(5);
    press();
    EXPECT_FALSE(driver->Driving);  // away from the door
    driver->transform().SetPosition(driver->PersonPoint->transform().Position());
    rt().FixedSteps(5);
    press();
    EXPECT_TRUE(driver->Driving);
}

}  // namespace
}  // namespace kemudi::test

namespace kemudi::test {
namespace {

TEST_F(DrivingTest, WalkingCameraStaysBehindUnlessAWallIsInTheWayAndKeepsItsPitchInBounds) {
    LoadScene("Play", [](Scene&) {});
    auto& target = GameObject::Create("Walker");
    auto& rig = GameObject::Create("Camera");
    auto& camera = rig.AddComponent<CharacterCamera>();
    camera.target = &target;
    camera.lineOfSightMask = Layers::kDefaultRaycast;
    rt().Frame(0.02f);
    EXPECT_NEAR(rig.transform().Position().z, 0.1f - camera.distance, 1e-3f);  // straight behind

    auto& wall = GameObject::Create("Wall");
    wall.transform().SetPosition({0, 0, -3});
    wall.AddComponent<BoxCollider>().size = {10, 10, 1};
    rt().Frames(10, 0.02f);  // pulled in within a few frames, to the sweep's radius
    EXPECT_NEAR(rig.transform().Position().z, -2.5f + 0.3f, 0.02f);  // its radius before the face
    Destroy(&wall);
    rt().Frames(200, 0.02f);  // and gently back out once it has gone
    EXPECT_NEAR(rig.transform().Position().z, 0.1f - camera.distance, 0.02f);

    // The pad held fully down, then up, for twelve seconds: the pitch stops at 45 and -5.
    for (auto [drag, limit] : {std::pair{-1.0f, 45.0f}, {1.0f, -5.0f}}) {
        Input::State().SetAxis("Camera Y", drag);
        rt().Frames(600, 0.02f);
        EXPECT_FLOAT_EQ(camera.rotationXAxis, limit);
    }
}

}  // namespace
}  // namespace kemudi::test
