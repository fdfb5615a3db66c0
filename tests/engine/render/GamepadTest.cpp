// Gamepads through SDL's own game-controller layer, with a virtual pad (no hardware):
// sticks and triggers reach the input state's pad axes, buttons its pad keys and the
// keys bound to them, and unplugging releases everything the pad held.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"

using namespace kemudi;

namespace {
struct VirtualPad : ::testing::Test {
    int device = -1;
    SDL_Joystick* joystick = nullptr;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
            << SDL_GetError();
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);  // the virtual device is moved through its joystick
        ASSERT_TRUE(joystick);
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
    void Pump(EventTranslator& ev, InputState& in) {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) ev.Handle(e, in);
    }
};
}  // namespace

TEST_F(VirtualPad, SticksTriggersAndButtonsReachTheInputAndUnpluggingReleasesThem) {
    Runtime rt;
    InputState& in = rt.Input();
    in.SetPadBindings({{"PadDpadDown", "Down"}, {"PadA", "Return"}});
    EventTranslator ev;
    Pump(ev, in);
    ASSERT_EQ(ev.OpenPads(), 1);
    EXPECT_TRUE(in.PadPresent());

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    Pump(ev, in);
    EXPECT_NEAR(in.GetAxis("PadLeftX"), 0.5f, 0.01f);
    EXPECT_NEAR(in.GetAxis("PadLeftY"), 1.0f, 0.01f);
    EXPECT_NEAR(in.GetAxis("PadTriggerRight"), 1.0f, 0.01f);
    EXPECT_TRUE(in.GetKeyDown("PadDpadDown"));
    EXPECT_TRUE(in.GetKeyDown("Down")) << "the binding presses the key too";
    EXPECT_TRUE(in.GetKey("Return"));
    EXPECT_TRUE(in.PadUsedThisFrame());

    rt.Frame(0.02f);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    Pump(ev, in);
    EXPECT_TRUE(in.GetKeyUp("Down"));

    // Unplugged mid-drive: no stuck throttle, no held button.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(device);
    Pump(ev, in);
    EXPECT_EQ(ev.OpenPads(), 0);
    EXPECT_FALSE(in.PadPresent());
    EXPECT_EQ(in.GetAxis("PadTriggerRight"), 0.0f);
    EXPECT_EQ(in.GetAxis("PadLeftX"), 0.0f);
    EXPECT_FALSE(in.GetKey("PadA"));
    EXPECT_FALSE(in.GetKey("Return"));
}
