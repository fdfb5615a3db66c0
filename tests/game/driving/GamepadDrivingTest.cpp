// A gamepad in the driving input hub: analogue steering past the dead zone, the trigger
// pedals (and their swap), D/R on the shoulders, nothing held after an unplug; in menus
// the d-pad works the keyboard navigation.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"
#include "game/input/GameInput.h"
#include "game/driving/GamepadDriving.h"
#include "game/shell/KeyboardNavigation.h"
#include "tests/game/equipment/TestInput.h"

using namespace kemudi;
using test::TestInput;

namespace {
// Feeds scripted pad and touch input to the game one frame at a time, then reads the outcome from
// the class-wide GameInput amounts, the opacity of the on-screen controls and the menu selection.
// Input persists between frames, so a later step builds on whatever earlier steps left held. The
// runtime has to be declared ahead of the input reference, which is taken from it.
struct Pad : ::testing::Test {
    Runtime rt;
    TestInput& input = rt.Get<TestInput>();
    Pad() { Log::SetConsole(false); }
    // These amounts are static and outlive the runtime, so a pedal left pressed here would leak
    // into the next test.
    ~Pad() override {
        GameInput::VehicleAccel(0);
        GameInput::VehicleSteer(0);
        GameInput::VehicleBrake(0);
        GameInput::VehicleHandbrake(0);
    }
    void Frame(std::function<void(InputState&)> fn = {}) {
        // With no function given, the frame runs on the input as it stands, which is enough to
        // pick up a changed preference.
        if (fn) input.Next(std::move(fn));
        rt.Frame(0.02f);
    }
};
}  // namespace

TEST_F(Pad, SticksAndTriggersDriveAndAnUnplugLetsGoOfEverything) {
    // Gets no CanvasGroup here; the one read below is attached while the frame runs.
    auto& wheel = GameObject::Create("SteeringWheel");
    auto& pad = GameObject::Create("Keyboard").AddComponent<GamepadDriving>();
    Frame([](InputState& in) {
        in.PadConnected("Test pad");
        in.PadAxis("PadTriggerRight", 1.0f);
        in.PadAxis("PadTriggerLeft", 0.5f);
        in.PadAxis("PadLeftX", 0.06f);  // inside the dead zone
        in.PadButton("PadA", true);
    });
    EXPECT_EQ(GameInput::accelAmount, 1.0f);
    // The range past the 0.05 dead zone is stretched back to 0..1, so a half-pulled trigger gives
    // 0.45 / 0.95, about 0.474.
    EXPECT_NEAR(GameInput::brakeAmount, (0.5f - 0.05f) / 0.95f, 1e-5f);
    EXPECT_EQ(GameInput::steerAmount, 0.0f);
    EXPECT_EQ(GameInput::handbrakeAmount, 1.0f);
    EXPECT_EQ(wheel.GetComponent<CanvasGroup>()->alpha, 0.0f) << "the on-screen wheel makes way";

    Frame([](InputState& in) { in.PadAxis("PadLeftX", -0.56f); });
    // The same stretching with a dead zone of 0.12 gives (0.56 - 0.12) / 0.88 = 0.5, and the sign
    // of the stick is kept.
    EXPECT_NEAR(GameInput::steerAmount, -0.5f, 1e-5f);
    Prefs::SetFloat("PadSteerSensitivity", 2.0f);
    Frame();
    EXPECT_NEAR(GameInput::steerAmount, -1.0f, 1e-5f);  // never past the wheel's limit

    Frame([](InputState& in) { in.PadButton("PadLeftShoulder", true); });  // R
    EXPECT_TRUE(pad.reverse);
    // The right trigger is still fully pulled from the first frame; reverse only flips the sign of
    // its amount.
    EXPECT_EQ(GameInput::accelAmount, -1.0f);
    Prefs::SetInt("PadSwapTriggers", 1);
    Frame();
    // After the swap the half-pulled left trigger drives, still in reverse, and the full right one
    // brakes.
    EXPECT_NEAR(GameInput::accelAmount, -(0.5f - 0.05f) / 0.95f, 1e-5f);
    EXPECT_EQ(GameInput::brakeAmount, 1.0f);

    // Nothing was let go beforehand: both triggers, the stick and PadA are still held when the pad
    // goes.
    Frame([](InputState& in) { in.PadDisconnected(); });
    EXPECT_EQ(GameInput::accelAmount, 0.0f);
    EXPECT_EQ(GameInput::brakeAmount, 0.0f);
    EXPECT_EQ(GameInput::steerAmount, 0.0f);
    EXPECT_EQ(GameInput::handbrakeAmount, 0.0f);
    EXPECT_EQ(wheel.GetComponent<CanvasGroup>()->alpha, 1.0f);
}

TEST_F(Pad, ATouchBringsTheOnScreenControlsBackAndReleasesThePad) {
    auto& pedals = GameObject::Create("Pedals");
    GameObject::Create("Keyboard").AddComponent<GamepadDriving>();
    Frame([](InputState& in) {
        in.PadConnected("Test pad");
        in.PadAxis("PadTriggerRight", 1.0f);
    });
    // Without the controls hidden first, their return below would prove nothing.
    ASSERT_EQ(pedals.GetComponent<CanvasGroup>()->alpha, 0.0f);
    Frame([](InputState& in) { in.TouchDown(0, {100, 100}); });
    EXPECT_EQ(pedals.GetComponent<CanvasGroup>()->alpha, 1.0f);
    // The trigger is still at 1.0 in this frame, so the touch overrides a held pedal.
    EXPECT_EQ(GameInput::accelAmount, 0.0f);
}

TEST_F(Pad, TheDpadWalksTheMenuAndAPresses) {
    GamepadDriving::UseMenuBindings();
    auto& canvas = Ui::MakeCanvas("Canvas");
    int played = 0;
    auto& play = Ui::MakeButton(canvas.transform(), "Play", "Play",
                                Ui::Place::Center({200, 50}, {0, 50}), [&] { ++played; });
    auto& settings = Ui::MakeButton(canvas.transform(), "Settings", "Settings",
                                    Ui::Place::Center({200, 50}, {0, -50}));
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    auto press = [&](const char* button) {
        Frame([button](InputState& in) { in.PadButton(button, true); });
        // The release gets its own frame, so pressing the same button again counts as a new press.
        Frame([button](InputState& in) { in.PadButton(button, false); });
    };
    Frame([](InputState& in) { in.PadConnected("Test pad"); });
    auto selected = [] { return EventSystem::Current().CurrentSelectedGameObject(); };
    press("PadDpadDown");
    // With nothing selected yet, the first press lands on the upper button instead of stepping
    // past it.
    EXPECT_EQ(selected(), &play.gameObject());
    press("PadDpadDown");
    EXPECT_EQ(selected(), &settings.gameObject());
    // Back up to Play, the button with the counting handler, so that PadA raises played to 1.
    press("PadDpadUp");
    press("PadA");
    EXPECT_EQ(played, 1);
}
