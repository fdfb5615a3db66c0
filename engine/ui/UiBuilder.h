#pragma once
// Helpers for screens built in code: each makes one named object with its components
// set up the usual way, under a parent, at a place. Names matter: scripts click
// buttons by name, so name a button after the handler it calls.
//
//   auto& canvas = Ui::MakeCanvas("DrivingCanvas");
//   auto& panel = Ui::MakePanel(canvas.transform(), "Panel", Ui::Place::Fill());
//   Ui::MakeButton(panel.transform(), "TombolLampu", "Lampu",
//                  Ui::Place::At({1, 0}, {-20, 20}, {160, 60}), [] { ... });
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace kemudi::Ui {

// Where a rect sits in its parent (canvas units).
struct Place {
    Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
    Vec2 position{0.0f};  // anchored position
    Vec2 size{160.0f,
              40.0f};  // size delta: the size for a point anchor, growth for a stretched one

    // Centred in the parent, moved by `offset`.
    static Place Center(Vec2 size, Vec2 offset = {0, 0});
    // Pinned at a point of the parent (0..1 on each axis, also the pivot): {0, 1} is the
    // top-left corner, {1, 0} the bottom-right; `offset` moves it from there.
    static Place At(Vec2 anchor, Vec2 offset, Vec2 size);
    // Filling the parent, `inset` in from each edge.
    static Place Fill(float inset = 0.0f);
    // Filling the parent with separate insets.
    static Place Stretch(float left, float bottom, float right, float top);
    // A full-width band along the top or bottom edge.
    static Place TopBar(float height, float inset = 0.0f);
    static Place BottomBar(float height, float inset = 0.0f);
    Place& WithPivot(Vec2 p) {
        pivot = p;
        return *this;
    }
};
void Apply(RectTransform& rt, const Place& place);

struct Theme {
    Color panel{0.08f, 0.09f, 0.11f, 0.85f};
    Color button{0.16f, 0.42f, 0.86f, 1.0f};
    Color buttonText{1, 1, 1, 1};
    Color text{1, 1, 1, 1};
    Color field{1, 1, 1, 0.95f};
    Color fieldText{0.1f, 0.1f, 0.12f, 1};
    Color placeholderText{0.45f, 0.45f, 0.5f, 1};
    Color track{0.25f, 0.27f, 0.3f, 1};
    Color accent{0.98f, 0.72f, 0.12f, 1};
    Color shade{0, 0, 0, 0.55f};  // the dimming behind a dialog
    Color icon{1, 1, 1, 1};       // the tint of pictures drawn in white (pads, dials)
    int fontSize = 24;
    float fontScale = 1.0f;      // every label's size, the default's and a given one, times this
    std::shared_ptr<Font> font;  // null: the default font
    SpriteHandle buttonSprite;   // null: a rounded rectangle
    SpriteHandle panelSprite;    // null: a rounded rectangle
};
Theme& DefaultTheme();
// A theme colour at another opacity.
inline Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

// A screen-space canvas at the root (of the scene being built, or the active one).
Canvas& MakeCanvas(std::string name, int sortingOrder = 0, Vec2 referenceResolution = {1280, 720},
                   float matchWidthOrHeight = 0.5f);
// A bare rect (a group to place things in).
RectTransform& MakeRect(Transform& parent, std::string name, const Place& place);
Image& MakePanel(Transform& parent, std::string name, const Place& place,
                 std::optional<Color> color = std::nullopt);
Image& MakeImage(Transform& parent, std::string name, const Place& place,
                 SpriteHandle sprite = nullptr, Color color = {1, 1, 1, 1});
RawImage& MakeRawImage(Transform& parent, std::string name, const Place& place);
// A radial image filling clockwise from the top, for a progress circle.
Image& MakeProgressCircle(Transform& parent, std::string name, const Place& place,
                          std::optional<Color> color = std::nullopt);
Text& MakeText(Transform& parent, std::string name, std::string text, const Place& place,
               int fontSize = 0, TextAnchor alignment = TextAnchor::MiddleLeft,
               std::optional<Color> color = std::nullopt);
// A button with a label child named "Text".
Button& MakeButton(Transform& parent, std::string name, std::string label, const Place& place,
                   std::function<void()> onClick = {});
// A check box with a "Background", its "Checkmark" and a "Label".
Toggle& MakeToggle(Transform& parent, std::string name, std::string label, const Place& place,
                   bool isOn = false);
// A horizontal slider with "Background", "Fill Area/Fill" and "Handle Slide Area/Handle".
Slider& MakeSlider(Transform& parent, std::string name, const Place& place, float min = 0.0f,
                   float max = 1.0f, float value = 0.0f, bool wholeNumbers = false);
// A text field with "Text" and "Placeholder" children.
InputField& MakeInputField(Transform& parent, std::string name, const Place& place,
                           std::string placeholder = {}, int characterLimit = 0);
// A vertical scroll view: "Viewport" (clipping) holding "Content", which stacks its
// children top-down and grows with them. Add rows under scroll.content.
ScrollRect& MakeScrollView(Transform& parent, std::string name, const Place& place,
                           float spacing = 4.0f);
// A joystick pad with a "Handle" knob feeding two named axes.
Joystick& MakeJoystick(Transform& parent, std::string name, const Place& place,
                       std::string horizontalAxis = "HorizontalJoystick",
                       std::string verticalAxis = "VerticalJoystick");
TouchPad& MakeTouchPad(Transform& parent, std::string name, const Place& place,
                       std::string horizontalAxis = "Camera X",
                       std::string verticalAxis = "Camera Y");
ColorPicker& MakeColorPicker(Transform& parent, std::string name, const Place& place);

// Layout on an existing object.
VerticalLayoutGroup& AddVerticalLayout(GameObject& go, float spacing = 0.0f, Padding padding = {});
HorizontalLayoutGroup& AddHorizontalLayout(GameObject& go, float spacing = 0.0f,
                                           Padding padding = {});
GridLayoutGroup& AddGridLayout(GameObject& go, Vec2 cellSize, Vec2 spacing = {0, 0},
                               int columns = 0);
// The object's event trigger (added when missing).
EventTrigger& Trigger(GameObject& go);

}  // namespace kemudi::Ui
