// Pointer events through the event system: presses, clicks, drags, selection, focus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/render/Camera.h"

namespace kemudi {
namespace {

using test::UiWorld;
using Ui::Place;

// A press on a button under a canvas group: alpha 0 hides it but it still takes the
// press; a group that lets pointers through or is not interactable gets no click.
TEST(UiEvents, CanvasGroupAlphaZeroStillTakesPresses) {
    struct Case {
        const char* name;
        float alpha;
        bool blocksRaycasts, interactable;
        int clicks;
    };
    // The first row drops only alpha, the second only blocksRaycasts and the third only
    // interactable, so a wrong click count points at one setting.
    const Case cases[] = {
        {"invisible", 0.0f, true, true, 1},
        {"passes pointers through", 1.0f, false, true, 0},
        {"not interactable", 1.0f, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps one case's canvas and button from taking the next case's
        // tap.
        UiWorld w;
        auto& canvas = Ui::MakeCanvas("Canvas");
        auto& panel = Ui::MakeRect(canvas.transform(), "Panel", Place::Fill());
        auto& group = panel.gameObject().AddComponent<CanvasGroup>();
        group.alpha = c.alpha;
        group.blocksRaycasts = c.blocksRaycasts;
        group.interactable = c.interactable;
        int clicks = 0;
        Ui::MakeButton(panel.transform(), "TombolLampu", "Lampu", Place::Center({200, 80}),
                       [&] { ++clicks; });
        w.Frame();
        // The centre of a 1280x720 screen, which is also the centre of the 200x80 button.
        w.Tap({640, 360});
        EXPECT_EQ(clicks, c.clicks);
        if (c.alpha == 0.0f) {
            EXPECT_TRUE(w.Draw().Empty()) << "an invisible group draws nothing";
        }
    }
}

// A click needs press and release on one button. The counter runs on through both halves of the
// test, so the final 1 also shows that the press that slid off added nothing later.
TEST(UiEvents, ClickNeedsTheReleaseOverTheSameButton) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    int clicks = 0;
    Ui::MakeButton(canvas.transform(), "A", "A", Place::Center({100, 100}, {-200, 0}),
                   [&] { ++clicks; });
    w.Frame();
    // The button is centred 200 left of the middle, at (440, 360), and spans x 390..490, so the
    // move to 900 is well outside it.
    w.Down(0, {440, 360});
    w.Move(0, {900, 360});  // slid off
    w.Up(0);
    EXPECT_EQ(clicks, 0);
    // The mouse clicks like touch 0.
    w.Frame([](InputState& in) {
        // Move and press arrive in the same frame, so the press has to be tested at the new mouse
        // position, not at the one from the frame before.
        in.MouseMove({440, 360});
        in.MouseButton(0, true);
    });
    w.Frame([](InputState& in) { in.MouseButton(0, false); });
    EXPECT_EQ(clicks, 1);
}

// Records the names of the events in the order they reach the listeners. Every recording listener
// also marks its event as used, which lets the test check both how far the mark travels and where
// it stops.
TEST(UiEvents, EventTriggerOrderAndUsedFlag) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& wheel = Ui::MakeImage(canvas.transform(), "Setir", Place::Center({300, 300}));
    auto& trigger = Ui::Trigger(wheel.gameObject());
    std::vector<std::string> seen;
    bool secondSawUsed = false, dragStartedUnused = true;
    const std::pair<EventTriggerType, const char*> kinds[] = {
        {EventTriggerType::PointerDown, "down"},   {EventTriggerType::PointerUp, "up"},
        {EventTriggerType::PointerClick, "click"}, {EventTriggerType::BeginDrag, "begin"},
        {EventTriggerType::Drag, "drag"},          {EventTriggerType::EndDrag, "end"},
    };
    for (auto [type, name] : kinds)
        trigger.AddListener(
            type, [&seen, &dragStartedUnused, n = std::string(name)](PointerEventData& d) {
                // Earlier events of the same press have already been marked by the time a drag
                // arrives, so a mark seen here would have leaked from one event into the next.
                if (n == "drag" && d.used) dragStartedUnused = false;
                seen.push_back(n);
                d.Use();
            });
    // Registered after the recording listener for the same event, so it runs second and should
    // find the mark set.
    trigger.AddListener(EventTriggerType::PointerDown,
                        [&](PointerEventData& d) { secondSawUsed = d.used; });

    w.Frame();
    w.Down(0, {640, 360});
    // Five pixels of travel produce no event at all, which is why the expected list has nothing
    // for this move.
    w.Move(0, {645, 360});  // under the drag threshold
    // This move crosses the threshold and yields two events, the begin and the first drag; the
    // next move yields the second drag.
    w.Move(0, {700, 380});
    w.Move(0, {760, 400});
    // The finger lifts at (760, 400), still inside the image's x 490..790 and y 210..510, so a
    // click is reported even though a drag took place. The end of the drag comes last.
    w.Up(0);
    const std::vector<std::string> expected = {"down", "begin", "drag", "drag",
                                               "up",   "click", "end"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(secondSawUsed) << "a later listener sees the mark of an earlier one";
    EXPECT_TRUE(dragStartedUnused) << "each event starts unmarked";

    // A press without a drag ends without an end of drag.
    seen.clear();
    w.Tap({640, 360});
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
}

TEST(UiEvents, SliderAndToggleEvents) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& slider =
        Ui::MakeSlider(canvas.transform(), "Volume", Place::Center({440, 40}), 0, 10, 0, true);
    std::vector<float> values;
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    w.Frame();
    // The handle area spans x 440..840 (the pad's ends keep the handle inside).
    const float y = 360;
    // The press lands 124 pixels into a 400 pixel span, which is 3.1 on the 0..10 range. The
    // slider keeps whole numbers, so it settles on 3, and a press alone is enough to move it.
    w.Down(0, {440 + 400 * 0.31f, y});  // 3.1 -> 3
    EXPECT_EQ(slider.Value(), 3.0f);
    w.Move(0, {2000, y});  // past the end: clamped
    w.Up(0);
    EXPECT_EQ(slider.Value(), 10.0f);
    slider.SetValue(99);  // clamped to 10: no change, no event
    // Moves the value off 10 without an event, so the next call is a real change from 4 to 5 and
    // is reported.
    slider.SetValueWithoutNotify(4);
    slider.SetValue(5);
    // One entry for the press, one for the clamped move and one for the last SetValue. The
    // release, the clamped 99 and the silent 4 leave no entry.
    EXPECT_EQ(values, (std::vector<float>{3, 10, 5}));
    // The limit is written straight to the field with no call to apply it, so the value read next
    // has to respect the new minimum: 5 becomes 6.
    slider.minValue = 6;  // a new range pulls the value in
    EXPECT_EQ(slider.Value(), 6.0f);

    auto& mirror =
        Ui::MakeToggle(canvas.transform(), "Mirror", "Mirror", Place::Center({200, 40}, {0, 200}));
    std::vector<bool> states;
    mirror.onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    w.Frame();
    // The toggle sits 200 above the middle, at (640, 560). Two taps switch it on and off again,
    // giving the first two recorded states.
    w.Tap({640, 560});
    w.Tap({640, 560});
    mirror.SetIsOnWithoutNotify(true);
    mirror.SetIsOn(true);  // unchanged
    mirror.SetIsOn(false);
    // The silent switch to on is missing from the list, and it makes the following SetIsOn(true)
    // no change. Only the last call adds the third entry.
    EXPECT_EQ(states, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(mirror.IsOn());

    // In a group, turning one on turns the other off.
    auto& groupObj = Ui::MakeRect(canvas.transform(), "Group", Place::Fill());
    auto& group = groupObj.gameObject().AddComponent<ToggleGroup>();
    auto& a = Ui::MakeToggle(groupObj.transform(), "A", "A", Place::Center({100, 40}, {-300, -200}),
                             true);
    auto& b = Ui::MakeToggle(groupObj.transform(), "B", "B", Place::Center({100, 40}, {300, -200}));
    // Toggle a starts on and both join the group before b is switched, so the group has a member
    // to turn off.
    a.SetGroup(&group);
    b.SetGroup(&group);
    b.SetIsOn(true);
    EXPECT_TRUE(b.IsOn());
    EXPECT_FALSE(a.IsOn());
    // Switching off the one toggle that is on would leave the group empty, so the request has no
    // effect and b stays on.
    b.SetIsOn(false);  // the group keeps one on
    EXPECT_TRUE(b.IsOn());
}

// Follows one field through three edits, ended by Return, by Escape and by a press elsewhere. The
// two lists collect results across all of them, so their final sizes depend on the earlier steps.
TEST(UiEvents, InputFieldFocusTypingAndReturn) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& field = Ui::MakeInputField(canvas.transform(), "RoomNameInput", Place::Center({400, 60}),
                                     "Room", 6);
    std::vector<std::string> ended, submitted;
    field.onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    field.onSubmit.AddListener([&](const std::string& s) { submitted.push_back(s); });
    w.Frame();
    EXPECT_FALSE(field.IsFocused());
    w.Frame([](InputState& in) { in.TextInput("ignored"); });  // not focused: typing goes nowhere
    EXPECT_EQ(field.GetText(), "");

    w.Tap({640, 360});
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(w.Events().WantsTextInput());
    // These are exactly 6 characters, the field's limit, so the text typed in the next frame is
    // dropped whole.
    w.Frame([](InputState& in) { in.TextInput("<b>bus"); });
    w.Frame([](InputState& in) { in.TextInput("kota"); });  // past the limit of 6
    // The typed keys are the field's: nothing else in the frame reads them (no driving
    // off while typing a W).
    w.Frame([](InputState& in) { in.KeyDown("W"); });
    // W stays held from here on, since the test sends no release for it. The field hides it while
    // focused, and the check after Escape relies on it still being down.
    EXPECT_FALSE(Input::GetKey("W"));
    EXPECT_FALSE(Input::GetKeyDown("W"));
    EXPECT_EQ(field.GetText(), "<b>bus");
    EXPECT_EQ(field.textComponent->text, "<b>bus");
    EXPECT_FALSE(field.textComponent->richText) << "typed tags show as typed";
    // Removes the final s, leaving the five characters that Return then hands to both listeners.
    w.Frame([](InputState& in) { in.KeyDown("Backspace"); });
    w.Frame([](InputState& in) {
        in.KeyUp("Backspace");
        in.KeyDown("Return");
    });
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"<b>bu"}));
    EXPECT_EQ(submitted, (std::vector<std::string>{"<b>bu"}));

    // Escape restores; a press elsewhere ends the edit without submitting.
    w.Frame([](InputState& in) { in.KeyUp("Return"); });
    // Focus can be given from code as well as by a tap. The text at this moment is what Escape
    // brings back.
    field.ActivateInputField();
    w.Frame([](InputState& in) { in.TextInput("x"); });
    w.Frame([](InputState& in) { in.KeyDown("Escape"); });
    EXPECT_EQ(field.GetText(), "<b>bu");
    EXPECT_FALSE(Input::GetKeyDown("Escape")) << "the Escape that ends an edit goes no further";
    w.Frame();
    EXPECT_TRUE(Input::GetKey("W")) << "no field in focus: keys read again";
    field.ActivateInputField();
    // The point (50, 50) lies outside the field, which spans x 440..840, so this press takes the
    // focus away.
    w.Tap({50, 50});
    EXPECT_FALSE(field.IsFocused());
    // The edits ended by Return, Escape and the outside press each reported an end, while only
    // Return submitted.
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_EQ(submitted.size(), 1u);
}

// Over-widget for the mouse (also touch 0 while no finger 0 is down) and fingers 0..2.
TEST(UiEvents, PointerOverWidgetForMouseAndTouches) {
    // The screen is split into a left half with a button, a lower right quarter with an invisible
    // image and an upper right quarter with a label that takes no pointer. The sample points are
    // one in each region.
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    Ui::MakeButton(canvas.transform(), "Left", "", Place::Stretch(0, 0, 640, 0));
    auto& ghost = Ui::MakeRect(canvas.transform(), "Ghost", Place::Stretch(640, 0, 0, 360));
    ghost.gameObject().AddComponent<CanvasGroup>().alpha = 0;  // invisible, still over
    Ui::MakeImage(ghost.transform(), "Pad", Place::Fill());
    auto& label =
        Ui::MakeText(canvas.transform(), "Label", "not a target", Place::Stretch(640, 360, 0, 0));
    // Without this the label would count as a target and the point (1000, 600) would no longer be
    // over nothing.
    label.raycastTarget = false;
    auto& es = w.Events();

    struct MouseCase {
        Vec2 at;
        bool over;
    };
    for (auto c : {MouseCase{{100, 100}, true}, {{1000, 100}, true}, {{1000, 600}, false}}) {
        w.Frame([&](InputState& in) { in.MouseMove(c.at); });
        EXPECT_EQ(es.IsPointerOverGameObject(), c.over) << c.at.x << "," << c.at.y;
        EXPECT_EQ(es.IsPointerOverGameObject(0), c.over) << "the mouse stands in for touch 0";
    }

    w.Frame([](InputState& in) {
        in.TouchDown(0, {1000, 600});  // over nothing
        in.TouchDown(1, {100, 100});
        in.TouchDown(2, {1000, 100});
    });
    EXPECT_FALSE(es.IsPointerOverGameObject(0));
    EXPECT_TRUE(es.IsPointerOverGameObject(1));
    EXPECT_TRUE(es.IsPointerOverGameObject(2));
    // No finger 3 was put down, so an unknown index answers false.
    EXPECT_FALSE(es.IsPointerOverGameObject(3));
    w.Move(1, {1000, 600});
    EXPECT_FALSE(es.IsPointerOverGameObject(1));
    // A lifted finger is still answered for during the frame of its release, so code that reacts
    // to the release can ask what was under it. The frame after that forgets it.
    w.Up(2);
    EXPECT_TRUE(es.IsPointerOverGameObject(2)) << "counts in the frame it lifts";
    w.Frame();
    EXPECT_FALSE(es.IsPointerOverGameObject(2));
}

TEST(UiEvents, ScriptClickByNameOrPathAndTopCanvasFirst) {
    UiWorld w;
    auto& back = Ui::MakeCanvas("Back", 0);
    auto& front = Ui::MakeCanvas("Front", 5);
    std::vector<std::string> hits;
    Ui::MakeButton(back.transform(), "Under", "", Place::Fill(), [&] { hits.push_back("under"); });
    auto& panel = Ui::MakeRect(front.transform(), "Panel", Place::Fill());
    Ui::MakeButton(panel.transform(), "TombolLampu", "Lampu", Place::Center({100, 100}),
                   [&] { hits.push_back("lampu"); });
    w.Frame();
    w.Tap({640, 360});  // the front canvas is on top
    // The front panel covers this point too, but it is a bare rect with nothing to hit, so the tap
    // falls through to the button on the back canvas.
    w.Tap({10, 10});
    // A bare name finds the button wherever it sits, while a path has to start at a root object,
    // optionally with the scene's name in front.
    EXPECT_TRUE(UiClick("TombolLampu"));
    EXPECT_TRUE(UiClick("Front/Panel/TombolLampu"));
    EXPECT_TRUE(UiClick("DontDestroyOnLoad/Back/Under"));  // a dump's path, scene first
    EXPECT_EQ(hits, (std::vector<std::string>{"lampu", "under", "lampu", "lampu", "under"}));
    {
        LogCapture log;
        EXPECT_FALSE(UiClick("Panel/TombolLampu"));  // not a root's path: no fallback to the name
        EXPECT_FALSE(UiClick("DontDestroyOnLoad/TombolLampu"));  // not a root either
    }
    // The two failed paths clicked nothing, so the list keeps its five entries.
    EXPECT_EQ(hits.size(), 5u);
    panel.gameObject().SetActive(false);
    // Opened after the failures above, so the count of 2 belongs to the two calls below, one
    // warning for each.
    LogCapture log;
    EXPECT_FALSE(UiClick("TombolLampu"));
    EXPECT_FALSE(UiClick("Front"));  // exists, takes no click
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

// A world-space canvas (buttons floating at a vehicle's parts) is hit through its camera.
TEST(UiEvents, ScriptTextEventTypesTheRestOfItsLineIntoAField) {
    std::string error;
    auto events =
        ParseScript("1.0 text Canvas/RoomNameInput Jalan #1 raya\n2.0 text RoomNameInput\n", error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ((*events)[0].kind, ScriptEvent::Kind::Text);
    EXPECT_EQ((*events)[0].text, "Jalan #1 raya");  // '#' is typed, not a comment
    // With nothing after the name the text is empty and the line is still valid; a line without a
    // name, as below, fails to parse.
    EXPECT_EQ((*events)[1].text, "");
    EXPECT_FALSE(ParseScript("1.0 text\n", error));

    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& field = Ui::MakeInputField(canvas.transform(), "RoomNameInput", Place::Center({400, 60}),
                                     "Room", 0);
    std::vector<std::string> changes;
    field.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    // All 13 characters go in although the field was made with 0 where the other test passes a
    // limit of 6, so 0 means no limit.
    EXPECT_TRUE(UiSetText((*events)[0].name, (*events)[0].text));
    EXPECT_EQ(field.GetText(), "Jalan #1 raya");
    // The text is set in one go, giving one change event and not one per character.
    EXPECT_EQ(changes, (std::vector<std::string>{"Jalan #1 raya"}));
    LogCapture log;
    // An object that exists but is no field and a name that matches nothing are both refused, with
    // a warning each.
    EXPECT_FALSE(UiSetText("Canvas", "x"));  // not a field
    EXPECT_FALSE(UiSetText("Nowhere", "x"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(UiEvents, WorldSpaceButtonTakesTapsThroughTheCamera) {
    UiWorld w;
    auto& camObj = GameObject::Create("Cam");
    auto& cam = camObj.AddComponent<Camera>();
    auto& canvas = Ui::MakeCanvas("ModButtons");
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.worldCamera = Ref<Camera>(cam);
    canvas.transform().SetPosition({1, 0, 10});  // 1 m right of the view's centre, 10 m ahead
    canvas.rectTransform().SetSizeDelta({2, 1});
    int clicks = 0;
    Ui::MakeButton(canvas.transform(), "Spoiler", "", Place::Fill(), [&] { ++clicks; });
    w.Frame();
    // Half the 720 pixel height is 360, and half of a 60 degree view at 10 m covers 10 * tan(30) =
    // 5.77 m, which gives about 62.35 pixels per metre. The canvas centre, 1 m to the right, is
    // then near x = 702.
    const float pxPerMetre = 360.0f / (10.0f * std::tan(30.0f * Mathf::Deg2Rad));
    const Vec2 centre{640 + pxPerMetre, 360};
    EXPECT_NEAR(canvas.rectTransform().ScreenCenter().x, centre.x, 0.05f);
    w.Tap(centre);
    // The canvas is 2 m wide around x = 1 m, so it ends at 2 m; this tap at 2.2 m misses by about
    // 12 pixels.
    w.Tap({640 + pxPerMetre * 2.2f, 360});  // just past its right edge
    EXPECT_EQ(clicks, 1);
    float minX = 1e9f, maxX = -1e9f;
    // The outermost vertices must match the same projection, so what is drawn and what can be hit
    // cover the same area, from 0 m to 2 m.
    for (const auto& v : w.Draw().vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minX, 640, 0.1f);
    EXPECT_NEAR(maxX, 640 + 2 * pxPerMetre, 0.1f);
    camObj.transform().SetEulerAngles({0, 180, 0});  // looking away: not drawn, not hit
    w.Tap(centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w.Draw().Empty());
}

TEST(UiEvents, JoystickFeedsNamedAxesAndReturnsToZero) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& stick = Ui::MakeJoystick(canvas.transform(), "Joystick", Place::Center({200, 200}));
    w.Frame();
    w.Down(0, {640, 360});
    // The stick is 200 wide, so 100 pixels from its centre is full deflection, 1.0, and the handle
    // moves by the same 100.
    w.Move(0, {740, 360});  // to the right edge
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalJoystick"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 0.0f);
    EXPECT_NEAR(stick.handle->AnchoredPosition().x, 100.0f, 1e-3f);
    // The finger is 640 pixels above the centre, far beyond the radius of 100, so the axis stops
    // at 1. Dragging goes on outside the stick's own rect.
    w.Move(0, {640, 1000});  // far above: clamped to the rim
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalJoystick"), 1.0f);
    w.Up(0);
    EXPECT_EQ(Input::GetAxis("HorizontalJoystick"), 0.0f);
    EXPECT_EQ(Input::GetAxis("VerticalJoystick"), 0.0f);
    // A script's axis stays while the stick is not touched.
    w.rt.Input().SetAxis("HorizontalJoystick", 0.5f);
    // An idle stick must not write zero each frame, or it would wipe out the value set from code.
    w.Frame();
    EXPECT_EQ(Input::GetAxis("HorizontalJoystick"), 0.5f);
}

TEST(UiEvents, ColorPickerReportsPickedColour) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& picker = Ui::MakeColorPicker(canvas.transform(), "Picker", Place::Center({400, 300}));
    std::vector<Color> got;
    picker.onValueChanged.AddListener([&](Color c) { got.push_back(c); });
    // Set without an event, so the list is still empty at the first tap and its size of 1 counts
    // that tap alone.
    picker.SetColorWithoutNotify({0, 0, 1, 1});  // blue: hue 2/3
    w.Frame();
    const UiRect sq = picker.SquareRect();                // local, centred on the pivot (640, 360)
    // Two pixels inside the corner, where saturation is almost 0 and brightness almost 1. That
    // small inset is why the colour checks allow 0.02.
    w.Tap({640 + sq.x + 2, 360 + sq.y + sq.height - 2});  // top-left: white
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].r, 1, 0.02f);
    EXPECT_NEAR(got[0].g, 1, 0.02f);
    EXPECT_NEAR(got[0].b, 1, 0.02f);
    const UiRect hue = picker.HueRect();
    // White looks the same at every hue, so the picker has to store the hue apart from the colour.
    // The next tap proves it did: full saturation gives red, not the earlier blue.
    w.Tap({640 + hue.x + hue.width * 0.5f, 360 + hue.y + 0.1f});     // hue 0 keeps s 0: still white
    w.Tap({640 + sq.x + sq.width - 1, 360 + sq.y + sq.height - 1});  // top-right: pure red
    EXPECT_NEAR(picker.CurrentColor().r, 1, 0.02f);
    EXPECT_NEAR(picker.CurrentColor().g, 0, 0.02f);
    EXPECT_NEAR(picker.CurrentColor().b, 0, 0.02f);
    // Unlike the silent setter this one reports the colour, so green ends up last in the list, and
    // its hue is 1/3.
    picker.SetColor({0, 1, 0, 1});
    EXPECT_NEAR(picker.H(), 1.0f / 3.0f, 1e-3f);
    EXPECT_EQ(got.back(), (Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace kemudi
