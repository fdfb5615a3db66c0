/*
 * Feeds key, touch, axis and mouse events into a Runtime by hand and reads them back through the
 * static Input calls. An event shows at once in the current frame, and the next Frame call turns
 * it into its lasting state, so the order of events and frames matters.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

using namespace kemudi;

TEST(InputState, KeysAndTouchesChangePhaseAcrossFrames) {
    Runtime rt;
    rt.Frame(0.016f);
    rt.Input().KeyDown("Up");
    rt.Input().TouchDown(0, {100, 50});
    EXPECT_TRUE(Input::GetKeyDown("Up"));
    EXPECT_TRUE(Input::GetKey("Up"));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    rt.Frame(0.016f);
    EXPECT_FALSE(Input::GetKeyDown("Up"));
    EXPECT_TRUE(Input::GetKey("Up"));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    rt.Frame(0.016f);
    rt.Input().TouchMove(0, {110, 50});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 10.0f);
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, 0.032f, 1e-6f);  // two frames since it went down
    rt.Input().KeyUp("Up");
    rt.Input().TouchUp(0);
    EXPECT_TRUE(Input::GetKeyUp("Up"));
    // The ended touch stays readable until the next frame drops it.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    rt.Frame(0.016f);
    EXPECT_EQ(Input::TouchCount(), 0);
    rt.Input().SetAxis("Horizontal", 3.0f);
    // Set axes are held to 1, while the mouse axes below are not: 30 pixels give 3.0, a tenth per
    // pixel.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::Acceleration(), Vec3(0.0f));  // no accelerometer on a desktop
    rt.Input().MouseMove({100, 100});
    rt.Frame(0.016f);
    rt.Input().MouseMove({130, 90});
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
}
