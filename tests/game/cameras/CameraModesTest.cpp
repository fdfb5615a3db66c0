// The camera modes on their own, against a bare rig and a bare target: the formulas
// that decide where the driving camera goes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/cameras/CamInvert.h"
#include "game/cameras/CameraAttachTo.h"
#include "game/cameras/CameraCinematic.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/CameraRotate.h"
#include "game/cameras/CameraSmoothFollow.h"
#include "game/cameras/MouseOrbit.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Modes : ::testing::Test {
    Runtime rt;
    GameObject& rig = GameObject::Create("Camera");
    GameObject& lens = GameObject::Create("Main Camera", &rig.transform());
    Camera& camera = lens.AddComponent<Camera>();
    GameObject& vehicle = GameObject::Create("Bus(Clone)");

    Modes() { Log::SetConsole(false); }
    Transform& R() { return rig.transform(); }
    Transform& V() { return vehicle.transform(); }
    // One frame of the runtime, then the mode's own per-frame step, as the rig does it.
    void Step(CameraMode& mode, float dt = kDt) {
        rt.Frame(dt);
        mode.UpdateView(R(), &V(), Vec3(0.0f));
    }
};

}  // namespace

// Below 1 unit per second the chase camera keeps its heading; above, it turns toward
// the direction of travel.
TEST_F(Modes, ChaseHeadingHoldsWhileTheVehicleCreeps) {
    struct Case {
        float speed;  // along +x while the vehicle faces +z
        bool turns;
    };
    const Case cases[] = {{0.0f, false}, {0.5f, false}, {0.99f, false}, {1.2f, true}, {8.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        CameraSmoothFollow follow;
        follow.Initialize(R());
        V().SetPositionAndRotation(Vec3(0.0f), Quaternion::Identity());
        R().SetPositionAndRotation(Vec3(0, 5, -10), Quaternion::Identity());
        follow.Activate(R(), &V(), Vec3(0.0f));
        follow.Reset(R(), &V(), Vec3(0.0f));
        EXPECT_NEAR(follow.m_smoothTargetAngle, 0.0f, 1e-4f);
        for (int i = 0; i < 120; ++i) {
            V().SetPosition(V().Position() + Vec3(c.speed * kDt, 0, 0));
            Step(follow);
        }
        if (c.turns) {
            EXPECT_GT(follow.m_smoothTargetAngle, 60.0f);
            EXPECT_GT(Mathf::DeltaAngle(0.0f, R().EulerAngles().y), 30.0f);
        } else {
            EXPECT_NEAR(follow.m_smoothTargetAngle, 0.0f, 1e-4f);
            EXPECT_NEAR(Mathf::DeltaAngle(0.0f, R().EulerAngles().y), 0.0f, 0.01f);
        }
    }
}

TEST_F(Modes, ChaseSitsBehindAtItsHeightAndLooksAboveThePivot) {
    CameraSmoothFollow follow;
    follow.Initialize(R());
    V().SetPositionAndRotation(Vec3(100, 2, 50), Quaternion::Euler(0, 90, 0));  // facing +x
    R().SetPosition(Vec3(0, 0, 0));
    follow.Activate(R(), &V(), Vec3(0.0f));
    EXPECT_EQ(camera.fieldOfView, 25.0f);
    EXPECT_NEAR(camera.nearClipPlane, 0.3f, 1e-6f);
    follow.Reset(R(), &V(), Vec3(0.0f));
    EXPECT_NEAR(follow.m_smoothTargetAngle, 90.0f, 1e-3f);
    EXPECT_NEAR(follow.m_smoothVelocity.x, 2.0f, 1e-4f);
    for (int i = 0; i < 600; ++i) Step(follow);
    // Settled: distance 10 behind along the heading, height 5 above at once.
    EXPECT_NEAR(R().Position().x, 90.0f, 0.01f);
    EXPECT_NEAR(R().Position().z, 50.0f, 0.01f);
    EXPECT_NEAR(R().Position().y, 7.0f, 1e-4f);
    const Vec3 aim = Vector3::Normalized(Vec3(100, 2 + 2.5f, 50) - R().Position());
    EXPECT_GT(Vector3::Dot(R().Forward(), aim), 0.99999f);

    // Height damping is a plain factor: 0.5 closes half the gap per frame.
    follow.heightDamping = 0.5f;
    V().SetPosition(Vec3(100, 6, 50));
    Step(follow);
    EXPECT_NEAR(R().Position().y, 7.0f + 0.5f * (11.0f - 7.0f), 1e-3f);

    // A paused frame (no time) measures no velocity and keeps everything finite.
    Time::SetTimeScale(0.0f);
    V().SetPosition(Vec3(105, 6, 50));
    Step(follow);
    Time::SetTimeScale(1.0f);
    EXPECT_TRUE(Vector3::IsFinite(R().Position()));
    EXPECT_TRUE(std::isfinite(follow.m_smoothTargetAngle));
    EXPECT_NEAR(follow.m_smoothTargetAngle, 90.0f, 1e-3f);
}

TEST_F(Modes, DriverViewLooksIntoTheTurnFromTheSteeringSource) {
    GameObject& eye = GameObject::Create("DriverCam", &vehicle.transform());
    eye.transform().SetLocalPosition(Vec3(0.6f, 1.8f, 3.0f));
    V().SetPositionAndRotation(Vec3(10, 0, 10), Quaternion::Euler(0, 30, 0));
    CameraAttachTo driver;
    driver.Initialize(R());
    driver.attachTarget = eye;
    driver.Activate(R(), &V(), Vec3(0.0f));
    EXPECT_EQ(camera.fieldOfView, 70.0f);
    EXPECT_NEAR(camera.nearClipPlane, 0.1f, 1e-6f);

    struct Case {
        const char* controller;
        float wheelAngle, arrows;
        Vec3 accel;
        float want;  // the steering value the view follows
    };
    const Case cases[] = {
        {"Arrow", 540.0f, 1.0f, Vec3(0.0f), 1.0f},  // the arrows' target, not the wheel
        {"Arrow", 0.0f, -0.5f, Vec3(0.0f), -0.5f},
        {"Tilt", 540.0f, 1.0f, Vec3(0.0f), 0.0f},   // no accelerometer on a desktop: 0
        {"Steer", 270.0f, 1.0f, Vec3(0.0f), 0.5f},  // the wheel's GetInput
        {"", -540.0f, 1.0f, Vec3(0.0f), -1.0f},     // anything else steers by the wheel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        Prefs::SetString("Controller", c.controller);
        Setir::wheelAngle = c.wheelAngle;
        GameInput::steerAmount = c.arrows;
        driver.currentYawOffset = 0.0f;
        Step(driver);
        // Eases with rate 2 per second toward 20 degrees per unit of steering.
        EXPECT_NEAR(driver.currentYawOffset, c.want * 20.0f * 2.0f * kDt, 1e-4f);
        for (int i = 0; i < 600; ++i) Step(driver);
        EXPECT_NEAR(driver.currentYawOffset, c.want * 20.0f, 1e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(30.0f + c.want * 20.0f, R().EulerAngles().y), 0.0f, 1e-2f);
        EXPECT_LT(Vector3::Distance(R().Position(), eye.transform().Position()), 1e-4f);
    }
    Setir::wheelAngle = 0.0f;
    GameInput::steerAmount = 0.0f;
}

TEST_F(Modes, CinematicPicksTheNearestPointAndWidensWithDistance) {
    auto point = [&](const char* name, Vec3 at) -> GameObject& {
        auto& p = GameObject::Create(name);
        p.tag = "Cinematic";
        p.transform().SetPosition(at);
        return p;
    };
    GameObject& a = point("A", Vec3(-50, 5, 0));
    GameObject& b = point("B", Vec3(50, 5, 0));  // as near as A to the origin
    GameObject& c = point("C", Vec3(200, 5, 0));
    CameraCinematic cinematic;
    cinematic.Initialize(R());
    ASSERT_EQ(cinematic.cameraPositions.size(), 3u);

    V().SetPosition(Vec3(0, 0, 0));
    EXPECT_EQ(cinematic.GetClosestCameraPosition(V()), &a);  // a tie: the first found stays
    // Driving along +x the rig cuts from point to point, without blending, once the next
    // one is strictly nearer.
    V().SetPosition(Vec3(0.01f, 0, 0));
    Step(cinematic);
    EXPECT_EQ(R().Position(), b.transform().Position());
    V().SetPosition(Vec3(125.01f, 0, 0));
    Step(cinematic);
    EXPECT_EQ(R().Position(), c.transform().Position());
    const Vec3 toVehicle = Vector3::Normalized(V().Position() - R().Position());
    EXPECT_GT(Vector3::Dot(R().Forward(), toVehicle), 0.99999f);

    // Enabled again: the points are found afresh, never twice in the list.
    cinematic.Initialize(R());
    EXPECT_EQ(cinematic.cameraPositions.size(), 3u);
    V().SetPosition(Vec3(0, 0, 0));
    EXPECT_EQ(cinematic.GetClosestCameraPosition(V()), &a);
    // Every point gone: the last choice stands (A was destroyed too, so it reads empty)
    // and the rig stays put while still following the vehicle.
    for (GameObject* p : {&a, &b, &c}) Destroy(*p);
    rt.Frame(kDt);
    const Vec3 where = R().Position();
    Step(cinematic);
    EXPECT_EQ(R().Position(), where);

    // Field of view: 40 within 70 units, 50 at 140, 55 at 280; the gap closes by the
    // unscaled frame time each frame.
    struct FovCase {
        float distance, wanted;
    };
    const FovCase fovs[] = {{10.0f, 40.0f}, {70.0f, 40.0f}, {140.0f, 50.0f}, {280.0f, 55.0f}};
    for (const auto& f : fovs) {
        SCOPED_TRACE(f.distance);
        V().SetPosition(where + Vec3(0, 0, f.distance));
        camera.fieldOfView = 60.0f;
        Step(cinematic);
        EXPECT_NEAR(camera.fieldOfView, 60.0f + (f.wanted - 60.0f) * kDt, 1e-3f);
        for (int i = 0; i < 1200; ++i) Step(cinematic);
        EXPECT_NEAR(camera.fieldOfView, f.wanted, 1e-2f);
    }
    // Slowed game time does not slow the zoom.
    Time::SetTimeScale(0.25f);
    V().SetPosition(where + Vec3(0, 0, 10));
    Step(cinematic);
    EXPECT_NEAR(camera.fieldOfView, 55.0f + (40.0f - 55.0f) * kDt, 1e-2f);
    Time::SetTimeScale(1.0f);
}

TEST_F(Modes, LookButtonsTurnFortyDegreesAndComeBack) {
    GameObject& pivot = GameObject::Create("CameraPivot");
    auto& look = pivot.AddComponent<CameraRotate>();
    auto yaw = [&] { return Mathf::DeltaAngle(0.0f, pivot.transform().LocalEulerAngles().y); };
    rt.Frame(kDt);

    look.KeKanan();
    EXPECT_TRUE(look.isRotating);
    EXPECT_NEAR(yaw(), 2.0f, 1e-3f);  // the first step runs at once
    rt.Frames(19, kDt);
    EXPECT_NEAR(yaw(), 40.0f, 1e-2f);
    rt.Frame(kDt);
    EXPECT_FALSE(look.isRotating);
    rt.Frames(5, kDt);
    EXPECT_NEAR(yaw(), 40.0f, 1e-2f);  // 20 frames and no more

    look.NoKanan();
    rt.Frames(25, kDt);
    EXPECT_NEAR(yaw(), 0.0f, 1e-2f);
    EXPECT_FALSE(look.isRotating);
    look.NoKanan();  // already forward: nothing to undo
    rt.Frames(5, kDt);
    EXPECT_NEAR(yaw(), 0.0f, 1e-2f);

    // A press and a release in quick succession run side by side and cancel out.
    look.KeKiri();
    rt.Frames(3, kDt);
    look.NoKiri();
    rt.Frames(3, kDt);
    EXPECT_TRUE(look.isRotating);
    rt.Frames(30, kDt);
    EXPECT_FALSE(look.isRotating);
    // While both ran their steps cancelled; the return's last steps brought it forward.
    EXPECT_NEAR(yaw(), 0.0f, 0.05f);
}

namespace {
// Records what the mirror left in place, running after it on the same camera.
class CullProbe : public Behaviour {
public:
    bool invertedWhileDrawing = false;
    Mat4 projection{1.0f};
    void OnPreRender() override {
        invertedWhileDrawing = Graphics::System().InvertCulling();
        projection = GetComponent<Camera>()->ProjectionMatrix();
    }
};
}  // namespace

TEST_F(Modes, MirrorCameraFlipsLeftAndRightAndCullingOnlyWhileItDraws) {
    GameObject& mirror = GameObject::Create("Spion");
    auto& cam = mirror.AddComponent<Camera>();
    mirror.AddComponent<CamInvert>();
    auto& probe = mirror.AddComponent<CullProbe>();
    cam.fieldOfView = 40.0f;
    rt.Frames(3, kDt);
    const Mat4 want = cam.DefaultProjectionMatrix() * glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(probe.projection[col][row], want[col][row], 1e-6f);
    EXPECT_TRUE(probe.invertedWhileDrawing);
    EXPECT_FALSE(Graphics::System().InvertCulling());
    // Rebuilt from the default each frame, so a changed field of view is followed and the
    // flip is never applied twice.
    cam.fieldOfView = 70.0f;
    rt.Frame(kDt);
    const Mat4 again = cam.DefaultProjectionMatrix() * glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    EXPECT_NEAR(probe.projection[0][0], again[0][0], 1e-6f);
    EXPECT_LT(probe.projection[0][0], 0.0f);
}

TEST_F(Modes, StandAloneCamerasReportAMissingTargetOnce) {
    LogCapture log;
    auto& follow = GameObject::Create("FollowCam").AddComponent<CameraFollow>();
    GameObject::Create("OrbitCam").AddComponent<MouseOrbit>();
    rt.Frames(3, kDt);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Camera target is not set!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Target object is not set for camera orbit!"));

    // With a target it eases behind and above it and looks at it.
    follow.target = vehicle;
    V().SetPositionAndRotation(Vec3(0, 0, 0), Quaternion::Identity());
    rt.Frame(kDt);
    const Vec3 wanted(0, 3, -5);
    EXPECT_NEAR(Vector3::Distance(follow.transform().Position(), wanted * (5.0f * kDt)), 0.0f,
                1e-4f);
    rt.Frames(600, kDt);
    EXPECT_LT(Vector3::Distance(follow.transform().Position(), wanted), 1e-3f);
}
