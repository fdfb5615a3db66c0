// The camera rig as the play scene has it: the "Camera" object with its controller and
// child camera, a vehicle carrying VehicleView, the driving screen's labels and buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/VehicleView.h"
#include "tests/game/equipment/TestInput.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Rig : ::testing::Test {
    Runtime rt;
    test::TestInput& input = rt.Get<test::TestInput>();
    GameObject* rigObject = nullptr;
    CameraController* rig = nullptr;
    Camera* camera = nullptr;
    Text* label = nullptr;
    GameObject* looks = nullptr;
    GameObject* gauges = nullptr;

    Rig() { Log::SetConsole(false); }

    // A vehicle with its view settings and pivot; physics only when asked.
    GameObject& MakeVehicle(const char* name, Vec3 at, float viewDistance, bool physics = false) {
        auto& v = GameObject::Create(name);
        v.tag = "Player";
        v.transform().SetPosition(at);
        auto& pivot = GameObject::Create("CenterView", &v.transform());
        pivot.transform().SetLocalPosition(Vec3(0, 1.5f, 0));
        if (physics) {
            v.AddComponent<BoxCollider>().size = Vec3(2.4f, 2.6f, 8.0f);
            auto& body = v.AddComponent<Rigidbody>();
            body.isKinematic = true;
            v.AddComponent<VehicleController>();
        }
        auto& view = v.AddComponent<VehicleView>();
        view.centerView = pivot;
        view.viewDistance = viewDistance;
        view.viewHeight = 4.0f;
        return v;
    }
    void MakeRig(GameObject* player) {
        auto& canvas = Ui::MakeCanvas("CanvasOffline");
        label = &Ui::MakeText(canvas.transform(), "ModeLabel", "",
                              Ui::Place::At({0.5f, 1}, {0, -10}, {200, 40}));
        looks = &Ui::MakeRect(canvas.transform(), "CameraLooks", Ui::Place::Fill()).gameObject();
        gauges = &Ui::MakeRect(canvas.transform(), "Speedometer", Ui::Place::Fill()).gameObject();
        Ui::MakeButton(canvas.transform(), "NextCameraMode", "Camera",
                       Ui::Place::Center({200, 200}), [this] { rig->NextCameraMode(); });
        rigObject = &GameObject::Create("Camera");
        auto& lens = GameObject::Create("Main Camera", &rigObject->transform());
        camera = &lens.AddComponent<Camera>();
        rig = &rigObject->AddComponent<CameraController>();
        rig->NoCam = label;
        rig->CameraLooks = *looks;
        rig->Gauges = *gauges;
        rig->Player = player;
        rt.Frame(kDt);
    }
    void Frame(std::function<void(InputState&)> f = {}) {
        if (f) input.Next(std::move(f));
        rt.Frame(kDt);
    }
};

}  // namespace

TEST_F(Rig, CyclingWrapsAfterCinematicNamesTheModeAndShowsLookButtonsOnlyInTheCab) {
    MakeRig(&MakeVehicle("Bus(Clone)", Vec3(0), 10.0f));
    EXPECT_EQ(rig->mode, CameraController::kFollow);
    struct Step {
        int mode;
        const char* name;
        bool looks;
    };
    const Step steps[] = {{2, "Keliling", false},  {3, "Pandang", false}, {4, "Bebas", false},
                          {5, "Sinematik", false}, {0, "Sopir", true},    {1, "Ikuti", false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        rig->NextCameraMode();
        EXPECT_EQ(rig->mode, s.mode);
        EXPECT_EQ(label->text, s.name);
        EXPECT_EQ(looks->ActiveSelf(), s.looks);
        rt.Frame(kDt);
        EXPECT_EQ(rig->m_prevMode, s.mode);
        // The cab carries its own instruments: the screen's gauges step aside for it.
        EXPECT_EQ(gauges->ActiveSelf(), s.mode != CameraController::kDriver);
    }
    // The keyboard's C (and the two joystick buttons) cycle too, once per press.
    Frame([](InputState& in) { in.KeyDown("C"); });
    EXPECT_EQ(rig->mode, CameraController::kOrbit);
    Frame();
    Frame([](InputState& in) { in.KeyUp("C"); });
    Frame([](InputState& in) { in.KeyDown("joystick 2 button 7"); });
    EXPECT_EQ(rig->mode, CameraController::kLookAt);

    // A disabled rig (the player walks) ignores the cycle button.
    rig->SetEnabled(false);
    rig->NextCameraMode();
    EXPECT_EQ(rig->mode, CameraController::kLookAt);
    EXPECT_EQ(label->text, "Pandang");

    rig->SetEnabled(true);
    rig->CameraOrbit();
    looks->SetActive(true);
    rig->CameraOrbit();
    EXPECT_FALSE(looks->ActiveSelf());
    rig->CameraSopir();
    EXPECT_EQ(rig->mode, CameraController::kDriver);
    rt.Frame(kDt);
    EXPECT_FALSE(gauges->ActiveSelf());
    rig->CameraFollow();
    EXPECT_EQ(rig->mode, CameraController::kFollow);
    rt.Frame(kDt);
    EXPECT_TRUE(gauges->ActiveSelf());
}

TEST_F(Rig, TheSwitchHappensInTheNextFrameWithTheNewModesLens) {
    MakeRig(&MakeVehicle("Bus(Clone)", Vec3(0), 10.0f));
    EXPECT_EQ(camera->fieldOfView, 25.0f);  // the follow view's
    rig->CameraSopir();
    EXPECT_EQ(camera->fieldOfView, 25.0f);
    rt.Frame(kDt);
    EXPECT_EQ(camera->fieldOfView, 70.0f);
    EXPECT_NEAR(camera->nearClipPlane, 0.1f, 1e-6f);
}

TEST_F(Rig, ANewPlayerBringsItsViewSettingsAndSnapsTheActiveMode) {
    GameObject& first = MakeVehicle("Van(Clone)", Vec3(0), 8.0f);
    MakeRig(&first);
    EXPECT_EQ(rig->Follow.distance, 8.0f);
    EXPECT_EQ(rig->Follow.height, 4.0f);
    EXPECT_EQ(rig->Orbit.distance, 8.0f);
    EXPECT_EQ(rig->LookAt.distance, 8.0f);
    EXPECT_EQ(rig->Free.distance, 8.0f);

    // Online the player's vehicle is handed over after the rig started.
    GameObject& second = MakeVehicle("Bus(Clone)", Vec3(300, 0, 300), 14.0f);
    second.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    rig->Player = second;
    rt.Frame(kDt);
    EXPECT_EQ(rig->Follow.distance, 14.0f);
    EXPECT_EQ(rig->Follow.centerView.Get(), &second.transform().Find("CenterView")->gameObject());
    // Snapped: the heading is the new vehicle's own, not the jump from the old one, and the
    // rig is at the chase distance from the new pivot.
    EXPECT_NEAR(rig->Follow.m_smoothTargetAngle, 90.0f, 1e-3f);
    const Vec3 d = rigObject->transform().Position() - Vec3(300, 1.5f, 300);
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 14.0f, 1e-3f);
}

// Touches on the driving screen's buttons never turn the orbit camera, not even once the
// finger has slid off the button; on a desktop a drag with the mouse turns it like one
// finger, with the same rule.
TEST_F(Rig, OrbitIgnoresATouchThatStartsOnAButton) {
    EventSystem::Current();
    MakeRig(&MakeVehicle("Bus(Clone)", Vec3(0), 10.0f));
    rig->CameraOrbit();
    rt.Frame(kDt);
    struct Case {
        const char* name;
        Vec2 at;
        bool mouse;
        bool turns;
    };
    const Case cases[] = {
        {"touch on the cycle button", {640, 360}, false, false},
        {"touch on the road", {200, 150}, false, true},
        {"mouse on the cycle button", {640, 360}, true, false},
        {"mouse on the road", {200, 150}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig->Orbit.velocityX = 0.0f;
        const float yaw = rig->Orbit.rotationYAxis;
        Frame([&](InputState& in) {
            if (c.mouse) {
                in.MouseMove(c.at);
                in.MouseButton(0, true);
            } else {
                in.TouchDown(0, c.at);
            }
        });
        for (int i = 1; i <= 3; ++i)
            Frame([&, i](InputState& in) {
                if (c.mouse)
                    in.MouseMove(c.at + Vec2(60.0f * i, 0));
                else
                    in.TouchMove(0, c.at + Vec2(60.0f * i, 0));
            });
        Frame();  // by now a drag from the button has slid off it
        if (!c.mouse) {
            EXPECT_EQ(rig->Orbit.uiBlocking, !c.turns);
        }
        if (c.turns)
            EXPECT_GT(rig->Orbit.rotationYAxis, yaw + 0.1f);
        else
            EXPECT_EQ(rig->Orbit.rotationYAxis, yaw);
        Frame([&](InputState& in) {
            if (c.mouse) {
                in.MouseButton(0, false);
                in.MouseMove({1200, 20});
            } else {
                in.TouchUp(0);
            }
        });
        rig->CameraOrbit();  // a press on the cycle button did cycle, on its release
        rt.Frames(120, kDt);
    }
}

// The orbit camera pulled into a wall stops at the wall, but only when the target is a
// vehicle with physics; the vehicle's own body never stops it.
TEST_F(Rig, OrbitStopsAtAWallOnlyBehindAVehicleWithPhysics) {
    struct Case {
        const char* name;
        bool physics, collisions;
        bool stopped;
    };
    const Case cases[] = {
        {"vehicle with physics", true, true, true},
        {"collision checks off", true, false, false},
        {"target without vehicle physics", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Log::SetConsole(false);
        auto& wall = GameObject::Create("Wall");
        wall.transform().SetPosition(Vec3(0, 2, -6));
        wall.AddComponent<BoxCollider>().size = Vec3(20, 10, 0.5f);
        auto& v = GameObject::Create("Bus(Clone)");
        v.tag = "Player";
        if (c.physics) {
            v.AddComponent<BoxCollider>().size = Vec3(2.4f, 2.6f, 8.0f);
            v.AddComponent<Rigidbody>().isKinematic = true;
            v.AddComponent<VehicleController>();
        }
        auto& rigGo = GameObject::Create("Camera");
        GameObject::Create("Main Camera", &rigGo.transform()).AddComponent<Camera>();
        auto& ctrl = rigGo.AddComponent<CameraController>();
        ctrl.cameraCollisions = c.collisions;
        ctrl.mode = CameraController::kOrbit;
        ctrl.Player = v;
        ctrl.Orbit.distance = 12.0f;
        ctrl.Orbit.m_orbitDistance = 12.0f;
        ctrl.Orbit.rotationXAxis = 2.0f;
        ctrl.Orbit.rotationYAxis = 0.0f;
        local.Frames(3, kDt);
        const float behind = -rigGo.transform().Position().z;
        if (c.stopped) {
            EXPECT_LT(behind, 6.0f - 0.25f + 1e-3f);  // in front of the wall's face
            EXPECT_GT(behind, 5.0f);
        } else {
            EXPECT_GT(behind, 11.0f);  // through the wall, at the orbit distance
        }
    }
}

TEST_F(Rig, PinchDrivesTheOrbitDistanceToALimitAndTheFreeViewsFieldOfView) {
    EventSystem::Current();
    MakeRig(&MakeVehicle("Bus(Clone)", Vec3(0), 10.0f));
    struct Case {
        const char* name;
        int mode;
        float spread;  // change of the gap between the two fingers
        float wanted;
    };
    const Case cases[] = {
        {"orbit pinch in", CameraController::kOrbit, -40.0f, 50.0f},
        {"orbit spread", CameraController::kOrbit, 40.0f, 3.0f},
        {"free pinch in", CameraController::kFree, -40.0f, 70.0f},
        {"free spread", CameraController::kFree, 40.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig->mode = c.mode;
        rt.Frame(kDt);
        Frame([](InputState& in) {
            in.TouchDown(0, {100, 100});
            in.TouchDown(1, {300, 100});
        });
        // Any pinch at all saturates the wanted value; the eased one then settles on it.
        for (int i = 1; i <= 600; ++i)
            Frame([&, i](InputState& in) { in.TouchMove(1, {300 + c.spread * i / 600.0f, 100}); });
        if (c.mode == CameraController::kOrbit)
            EXPECT_NEAR(rig->Orbit.distance, c.wanted, 0.5f);
        else
            EXPECT_NEAR(camera->fieldOfView, c.wanted, 0.5f);
        Frame([](InputState& in) {
            in.TouchUp(0);
            in.TouchUp(1);
        });
        rig->Orbit.distance = 10.0f;
    }
}

// A minibus stopped right behind: the follow view comes in ahead of it instead of sitting
// inside it, and goes back out once the way is clear.
TEST_F(Rig, TheFollowViewStaysOutOfAVehicleBehind) {
    auto& own = MakeVehicle("Van(Clone)", Vec3(0), 16.0f, true);
    MakeRig(&own);
    rig->mode = CameraController::kFollow;
    rt.Frames(120, kDt);
    const float clear = -rigObject->transform().Position().z;
    ASSERT_GT(clear, 10.0f);  // well behind with nothing there
    auto& minibus = GameObject::Create("Minibus");
    minibus.transform().SetPosition(Vec3(0, 1.5f, -9.0f));
    minibus.AddComponent<BoxCollider>().size = Vec3(2.2f, 3.0f, 5.0f);  // spans z -11.5..-6.5
    rt.Frames(30, kDt);
    const Vec3 at = rigObject->transform().Position();
    EXPECT_GT(at.z, -6.5f + 0.3f);  // in front of its face, not in it
    EXPECT_FALSE(Physics::CheckSphere(at, 0.2f));
    Destroy(&minibus);
    rt.Frames(240, kDt);
    EXPECT_NEAR(-rigObject->transform().Position().z, clear, 0.5f);
}

// Backed up against a wall, the follow view would come in inside the vehicle itself: it
// goes up over the roof instead, out of both.
TEST_F(Rig, BackedAgainstAWallTheFollowViewGoesOverTheRoof) {
    auto& own = MakeVehicle("Bus(Clone)", Vec3(0), 16.0f, true);
    auto* body = own.GetComponent<BoxCollider>();
    body->center = Vec3(0, 1.5f, 0);  // spans y 0.2..2.8, z -4..4, round the pivot
    auto& wall = GameObject::Create("Wall");
    wall.transform().SetPosition(Vec3(0, 2, -4.6f));
    wall.AddComponent<BoxCollider>().size = Vec3(20, 4, 0.6f);  // up to 4 m, face at -4.3
    MakeRig(&own);
    rig->mode = CameraController::kFollow;
    rt.Frames(120, kDt);
    const Vec3 at = rigObject->transform().Position();
    const bool inOwn = std::abs(at.x) < 1.2f && at.y > 0.2f && at.y < 2.8f && std::abs(at.z) < 4;
    EXPECT_FALSE(inOwn) << at.x << "," << at.y << "," << at.z;
    EXPECT_FALSE(Physics::CheckSphere(at, 0.2f));
    EXPECT_GT(at.y, 2.8f);  // over the roof
}
