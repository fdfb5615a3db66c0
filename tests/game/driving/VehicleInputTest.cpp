// The driving input: fixed steps toward the hub's targets, the steering sources, and
// which game types read and apply.
#include <functional>

#include "DrivingFixture.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/driving/VehicleInput.h"
#include "game/input/DriveControls.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

// Counts the two overridable operations.
class CountingInput : public VehicleInput {
public:
    int gets = 0, applies = 0;
    void GetInput() override {
        ++gets;
        VehicleInput::GetInput();
    }
    void ApplyInput() override {
        ++applies;
        VehicleInput::ApplyInput();
    }
};

class VehicleInputTest : public DrivingTest {
protected:
    VehicleInputTest() { Prefs::SetString("GameType", "Offline"); }
    CountingInput& Spawn(bool withKit = false, bool withView = false) {
        auto& van = GameObject::Create("Van");
        van.tag = "Player";
        if (withKit) {
            auto& ground = GameObject::Create("Ground");
            ground.transform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<BoxCollider>().size = {200, 1, 200};
            BuildVehicle(van, VehicleSetup::Van());
        }
        if (withView) van.AddComponent<net::NetworkView>();
        return van.AddComponent<CountingInput>();
    }
};

TEST_F(VehicleInputTest, EachInputReachesItsTargetInItsNumberOfSteps) {
    struct Case {
        const char* name;
        std::function<void(float)> target;  // a GameInput operation
        float VehicleInput::*value;
        float from, to;
        int steps;
        const char* controller;
    };
    const Case cases[] = {
        {"throttle press", GameInput::VehicleAccel, &VehicleInput::Accell, 0, 1, 20, nullptr},
        {"throttle release", GameInput::VehicleAccel, &VehicleInput::Accell, 1, 0, 20, nullptr},
        {"reverse pedal", GameInput::VehicleAccel, &VehicleInput::Accell, 0, -1, 20, nullptr},
        {"brake press", GameInput::VehicleBrake, &VehicleInput::Brake, 0, 1, 10, nullptr},
        {"brake release", GameInput::VehicleBrake, &VehicleInput::Brake, 1, 0, 10, nullptr},
        {"handbrake release", GameInput::VehicleHandbrake, &VehicleInput::Handbrake, 1, 0, 2,
         nullptr},
        {"arrow full lock", GameInput::VehicleSteer, &VehicleInput::Steer, 0, 1, 20, "Arrow"},
        {"arrow across", GameInput::VehicleSteer, &VehicleInput::Steer, 1, -1, 40, "Arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Prefs::SetString("GameType", "Offline");
        if (c.controller) Prefs::SetString("Controller", c.controller);
        auto& input = Spawn();
        c.target(c.from);
        rt().FixedSteps(40);
        ASSERT_EQ(input.*c.value, c.from);
        c.target(c.to);
        const float step = std::fabs(c.to - c.from) / static_cast<float>(c.steps);
        rt().FixedSteps(c.steps - 1);
        // One step short: one step away (up to the rounding of the sums)...
        EXPECT_NEAR(input.*c.value, c.to - (c.to > c.from ? step : -step), 1e-5f);
        EXPECT_NE(input.*c.value, c.to);
        // ...and the last step snaps to the target exactly.
        rt().FixedSteps(1);
        EXPECT_EQ(input.*c.value, c.to);
        rt().FixedSteps(5);
        EXPECT_EQ(input.*c.value, c.to);  // and stays there
    }
}

TEST_F(VehicleInputTest, TargetWithinOneStepIsTakenWithoutOvershoot) {
    auto& input = Spawn();
    rt().Frame(0.0f);  // first frame: Start, no physics step yet
    input.Accell = 0.97f;
    input.Brake = 0.45f;
    GameInput::VehicleAccel(1.0f);
    GameInput::VehicleBrake(0.5f);
    rt().FixedSteps(1);
    EXPECT_EQ(input.Accell, 1.0f);
    EXPECT_EQ(input.Brake, 0.5f);
    // The hub does not clamp; neither does the approach.
    GameInput::VehicleAccel(1.02f);
    rt().FixedSteps(1);
    EXPECT_EQ(input.Accell, 1.02f);
}

TEST_F(VehicleInputTest, SteeringFollowsTheChosenSource) {
    struct Case {
        const char* controller;  // nullptr: no key
        bool accelerometer;
        float accelX;
        float wheelAngle;
        std::vector<float> afterEachStep;
        float keyboard = 0.0f;  // a held steering key
    };
    const Case cases[] = {
        // The wheel is read as it stands, without smoothing.
        {nullptr, false, 0, 270, {0.5f, 0.5f}},
        {"Steer", true, 0.8f, -540, {-1.0f}},
        {"Joystick", false, 0, 1, {0.002f}},
        // Tilt moves at most 0.1 a step toward the unclamped reading.
        {"Tilt", true, 0.25f, 540, {0.1f, 0.2f, 0.25f, 0.25f}},
        {"Tilt", true, 1.6f, 0, {0.1f, 0.2f, 0.3f}},
        // A desktop without an accelerometer reads 0.
        {"Tilt", false, 0.9f, 540, {0.0f, 0.0f}},
        // The keys steer there all the same, and beside a sensor too.
        {"Tilt", false, 0.0f, 0, {-0.1f, -0.2f}, -1.0f},
        {"Tilt", true, 0.5f, 0, {0.1f, 0.2f}, 1.0f},
        // Arrows ignore the wheel.
        {"Arrow", true, 0.9f, 540, {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller ? c.controller : "(absent)");
        Fresh();
        Prefs::SetString("GameType", "Offline");
        if (c.controller) Prefs::SetString("Controller", c.controller);
        rt().Input().SetAccelerometerAvailable(c.accelerometer);
        rt().Input().SetAcceleration({c.accelX, -0.5f, 0.1f});
        Setir::wheelAngle = c.wheelAngle;
        Setir::keyboardSteer = c.keyboard;
        auto& input = Spawn();
        rt().Frame(0.0f);
        for (float expected : c.afterEachStep) {
            rt().FixedSteps(1);
            EXPECT_NEAR(input.Steer, expected, 1e-6f);
        }
    }
    Setir::keyboardSteer = 0.0f;
    // Unclamped: the tilt reading of 1.6 is reached.
    Fresh();
    Prefs::SetString("GameType", "Offline");
    Prefs::SetString("Controller", "Tilt");
    rt().Input().SetAccelerometerAvailable(true);
    rt().Input().SetAcceleration({1.6f, 0, 0});
    auto& input = Spawn();
    rt().FixedSteps(30);
    EXPECT_NEAR(input.Steer, 1.6f, 1e-5f);
}

// A step is worked out from the controls it is handed, not from the hub's state.
TEST(VehicleInputStep, StepsFromTheControlsItIsGiven) {
    struct Case {
        const char* controller;
        VehicleInput::Values from, to;
    };
    DriveControls c;
    c.targets.accel = 1.0f;
    c.targets.steer = -1.0f;
    c.targets.brake = 0.05f;
    c.targets.handbrake = 1.0f;
    c.wheel = 0.25f;
    c.tilt = 0.9f;
    const Case cases[] = {
        {"Steer", {}, {0.25f, 0.05f, 0.05f, 0.5f}},
        {"Arrow", {0.5f, 0.99f, 0, 0.75f}, {0.45f, 1.0f, 0.05f, 1.0f}},
        {"Tilt", {0.85f, 0, 0.3f, 0}, {0.9f, 0.05f, 0.2f, 0.5f}},
        {"Joystick", {-1.0f, 0, 0, 0}, {0.25f, 0.05f, 0.05f, 0.5f}},  // steers by the wheel
    };
    const float hubAccel = GameInput::accelAmount;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.controller);
        c.controller = k.controller;
        const auto v = VehicleInput::Step(k.from, c);
        EXPECT_NEAR(v.Steer, k.to.Steer, 1e-6f);
        EXPECT_NEAR(v.Accell, k.to.Accell, 1e-6f);
        EXPECT_NEAR(v.Brake, k.to.Brake, 1e-6f);
        EXPECT_NEAR(v.Handbrake, k.to.Handbrake, 1e-6f);
    }
    EXPECT_EQ(GameInput::accelAmount, hubAccel);  // the steps left the hub alone

    // A steering key sets the arrows' target and turns the wheel, through the hub's value.
    GameInput::VehicleSteerKey(1.0f);
    EXPECT_EQ(GameInput::Targets().steer, 1.0f);
    EXPECT_EQ(Setir::keyboardSteer, 1.0f);
    GameInput::VehicleSteerKey(0.0f);
    EXPECT_EQ(GameInput::Targets().keySteer, 0.0f);
}

TEST_F(VehicleInputTest, GameTypeDecidesWhoReadsAndWhoApplies) {
    struct Case {
        const char* gameType;
        bool view;
        bool reads, applies;
    };
    const Case cases[] = {
        {"Offline", false, true, true},
        {"Online", true, true, true},    // the local player's own vehicle
        {"Online", false, false, true},  // not owned here: only applies what it was given
        {"", true, false, false},
        {"online", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gameType) + (c.view ? " with view" : ""));
        Fresh();
        Prefs::SetString("GameType", c.gameType);
        auto& input = Spawn(/*withKit=*/true, c.view);
        auto& kit = input.gameObject().Get<VehicleController>();
        rt().Frame(0.0f);
        // What a state stream would have written on a copy.
        input.Steer = -0.25f;
        input.Accell = 0.5f;
        GameInput::VehicleAccel(1.0f);
        rt().FixedSteps(3);
        EXPECT_EQ(input.gets, c.reads ? 3 : 0);
        EXPECT_EQ(input.applies, c.applies ? 3 : 0);
        if (c.reads) {
            EXPECT_NEAR(input.Accell, 0.65f, 1e-5f);
        } else {
            EXPECT_EQ(input.Accell, 0.5f);
            EXPECT_EQ(input.Steer, -0.25f);
        }
        if (c.applies) {
            EXPECT_EQ(kit.throttleInput, input.Accell);
            EXPECT_EQ(kit.steerInput, input.Steer);
        } else {
            EXPECT_EQ(kit.throttleInput, 0.0f);
        }
    }
}

TEST_F(VehicleInputTest, HeldThrottleAndWheelDriveTheKitForwardAndRight) {
    Prefs::SetString("Controller", "Steer");
    auto& input = Spawn(/*withKit=*/true);
    auto& kit = input.gameObject().Get<VehicleController>();
    GameInput::VehicleAccel(1.0f);
    Setir::wheelAngle = 270;  // half right
    rt().FixedSteps(150);     // 3 s
    EXPECT_GT(kit.ForwardSpeed(), 3.0f);
    EXPECT_GT(kit.CurrentSteerAngle(), 0.0f);
    const Vec3 p = input.transform().Position();
    EXPECT_GT(p.z, 2.0f);  // forward is +z
    EXPECT_GT(p.x, 0.0f);  // a right turn heads toward +x
}

}  // namespace
}  // namespace kemudi::test
