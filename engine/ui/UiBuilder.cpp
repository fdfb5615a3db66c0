/*
 * Builds widgets in code by putting an object under a parent, placing its rect, adding the
 * graphics it needs and then the component that drives them, which is handed back by reference.
 * Child and Rect are the shared first steps, and Label and MakeImage make the inner parts.
 * Colours, font and sprites are taken from the one DefaultTheme() at build time, so a later theme
 * change affects only widgets made after it. Parts sized from the rect's own Size() are worked out
 * once as well, so the rect has to be placed before they are made.
 */
#include "engine/ui/UiBuilder.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace kemudi::Ui {

// The anchors and pivot keep their defaults of 0.5, so `offset` runs from the parent's centre to
// the rect's centre.
Place Place::Center(Vec2 size, Vec2 offset) {
    Place p;
    p.position = offset;
    p.size = size;
    return p;
}

Place Place::At(Vec2 anchor, Vec2 offset, Vec2 size) {
    Place p;
    // With the pivot equal to the anchor, the rect's own corner lands on the same corner of the
    // parent. At({1, 0}, {-20, 20}, {160, 60}) therefore ends 20 units in from the right and
    // bottom edges; a positive x would push it past the right edge.
    p.anchorMin = p.anchorMax = p.pivot = anchor;
    p.position = offset;
    p.size = size;
    return p;
}

Place Place::Fill(float inset) { return Stretch(inset, inset, inset, inset); }

Place Place::Stretch(float left, float bottom, float right, float top) {
    Place p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.pivot = {0.5f, 0.5f};
    // The pivot is the centre, so unequal insets shift it by half their difference, and the size
    // is negative because it is growth over the parent. With left = 58 and the rest 0 in a parent
    // 200 wide, the position is 29 and the growth -58: the rect is 142 wide, centred at 129, and
    // spans 58 to 200.
    p.position = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    p.size = {-(left + right), -(bottom + top)};
    return p;
}

// The inset applies to the two sides and the top. Both y anchors are 1, so `height` is the real
// height, while x is stretched and takes growth: TopBar(60, 10) in a parent 1280 wide is 1260 wide
// and starts 10 below the top.
Place Place::TopBar(float height, float inset) {
    Place p;
    p.anchorMin = {0, 1};
    p.anchorMax = {1, 1};
    p.pivot = {0.5f, 1};
    p.position = {0, -inset};
    p.size = {-2 * inset, height};
    return p;
}

Place Place::BottomBar(float height, float inset) {
    Place p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 0};
    p.pivot = {0.5f, 0};
    // The y axis points up, so the inset is positive here where TopBar needs a negative one.
    p.position = {0, inset};
    p.size = {-2 * inset, height};
    return p;
}

void Apply(RectTransform& rt, const Place& p) {
    rt.Set(p.anchorMin, p.anchorMax, p.pivot, p.position, p.size);
}

// One theme for the whole program, created on the first call and returned for changing in place.
// Set its fields before building the screens that should use them.
Theme& DefaultTheme() {
    static Theme t;
    return t;
}

namespace {
SpriteHandle ButtonSprite() {
    auto& t = DefaultTheme();
    static SpriteHandle rounded = Sprites::RoundedRect(48, 12);
    // The theme is asked on each call, so a sprite set later is picked up by the next widget; the
    // rounded fallback is made once and kept.
    return t.buttonSprite ? t.buttonSprite : rounded;
}
SpriteHandle PanelSprite() {
    auto& t = DefaultTheme();
    static SpriteHandle rounded = Sprites::RoundedRect(48, 12);
    return t.panelSprite ? t.panelSprite : rounded;
}

GameObject& Child(Transform& parent, std::string name) {
    return GameObject::Create(std::move(name), &parent);
}

RectTransform& Rect(GameObject& go, const Place& p) {
    auto* rt = go.GetComponent<RectTransform>();
    // An object that already has a rect keeps it and is only placed anew, rather than getting a
    // second one.
    if (!rt) rt = &go.AddComponent<RectTransform>();
    Apply(*rt, p);
    return *rt;
}

Text& Label(Transform& parent, std::string name, std::string text, const Place& place, int size,
            TextAnchor align, Color color) {
    const Theme& th = DefaultTheme();
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& t = go.AddComponent<Text>();
    t.text = std::move(text);
    // A size of 0 or less means the theme's size, and the scale applies to both cases. With
    // fontScale 1.25, size 0 gives 24 * 1.25 = 30, and size 18 gives 22.5, which lround takes to
    // 23.
    t.fontSize = int(std::lround(float(size > 0 ? size : th.fontSize) * th.fontScale));
    t.font = th.font;
    t.alignment = align;
    t.color = color;
    t.raycastTarget = false;  // labels let presses through to their widget
    return t;
}
}  // namespace

Canvas& MakeCanvas(std::string name, int sortingOrder, Vec2 ref, float match) {
    GameObject& go = GameObject::Create(std::move(name));
    go.AddComponent<RectTransform>();
    auto& c = go.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.referenceResolution = ref;
    c.matchWidthOrHeight = match;
    // The update comes after the resolution and match value are set, so that it works from them;
    // makers such as MakeToggle read a rect's Size() while the screen is still being built.
    c.rectTransform().ForceUpdate();
    return c;
}

RectTransform& MakeRect(Transform& parent, std::string name, const Place& place) {
    return Rect(Child(parent, std::move(name)), place);
}

// Leaving the colour out takes the theme's panel colour. A given colour is used as it is, even a
// fully transparent one.
Image& MakePanel(Transform& parent, std::string name, const Place& place,
                 std::optional<Color> color) {
    Image& img = MakeImage(parent, std::move(name), place, PanelSprite(),
                           color.value_or(DefaultTheme().panel));
    img.type = Image::Type::Sliced;
    return img;
}

Image& MakeImage(Transform& parent, std::string name, const Place& place, SpriteHandle sprite,
                 Color color) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& img = go.AddComponent<Image>();
    img.sprite = std::move(sprite);
    img.color = color;
    return img;
}

RawImage& MakeRawImage(Transform& parent, std::string name, const Place& place) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    return go.AddComponent<RawImage>();
}

// Starts empty, and the caller moves `fillAmount` on as work proceeds. It is no raycast target, so
// presses go through to whatever lies behind it.
Image& MakeProgressCircle(Transform& parent, std::string name, const Place& place,
                          std::optional<Color> color) {
    Image& img = MakeImage(parent, std::move(name), place, Sprites::Ring(128, 0.2f),
                           color.value_or(DefaultTheme().accent));
    img.type = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Radial360;
    img.fillOrigin = Image::kOriginTop;
    img.fillClockwise = true;
    img.fillAmount = 0.0f;
    img.raycastTarget = false;
    return img;
}

Text& MakeText(Transform& parent, std::string name, std::string text, const Place& place,
               int fontSize, TextAnchor alignment, std::optional<Color> color) {
    return Label(parent, std::move(name), std::move(text), place, fontSize, alignment,
                 color.value_or(DefaultTheme().text));
}

Button& MakeButton(Transform& parent, std::string name, std::string label, const Place& place,
                   std::function<void()> onClick) {
    const Theme& th = DefaultTheme();
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& img = go.AddComponent<Image>();
    img.sprite = ButtonSprite();
    img.type = Image::Type::Sliced;
    img.color = th.button;
    auto& b = go.AddComponent<Button>();
    b.targetGraphic = Ref<Graphic>(img);
    // An empty function is not added, so a button made without a handler starts with no listeners.
    if (onClick) b.onClick.AddListener(std::move(onClick));
    // No "Text" child exists when the label is empty, which matters to code that looks the child
    // up by name.
    if (!label.empty())
        Label(go.transform(), "Text", std::move(label), Place::Fill(4), 0, TextAnchor::MiddleCenter,
              th.buttonText);
    return b;
}

Toggle& MakeToggle(Transform& parent, std::string name, std::string label, const Place& place,
                   bool isOn) {
    const Theme& th = DefaultTheme();
    GameObject& go = Child(parent, std::move(name));
    RectTransform& rt = Rect(go, place);
    // The box follows the row's height, held between 16 and 48: a row of 30 gives 30, one of 60
    // gives 48 and one of 10 gives 16. On a low row the box is thus taller than the row itself.
    const float box = std::max(16.0f, std::min(rt.Size().y, 48.0f));
    auto& bg = MakeImage(go.transform(), "Background", Place::At({0, 0.5f}, {0, 0}, {box, box}),
                         ButtonSprite(), th.field);
    bg.type = Image::Type::Sliced;
    // The inset is a fifth of the box on each side, so a box of 30 has a check mark of 18.
    auto& check = MakeImage(bg.transform(), "Checkmark", Place::Fill(box * 0.2f),
                            Sprites::RoundedRect(32, 6), th.button);
    check.type = Image::Type::Sliced;
    check.raycastTarget = false;
    auto& t = go.AddComponent<Toggle>();
    t.targetGraphic = Ref<Graphic>(bg);
    t.graphic = Ref<Graphic>(check);
    // The check mark is assigned before this call, so it is there when the starting state is
    // applied.
    t.SetIsOnWithoutNotify(isOn);
    if (!label.empty())
        Label(go.transform(), "Label", std::move(label), Place::Stretch(box + 10, 0, 0, 0), 0,
              TextAnchor::MiddleLeft, th.text);
    // The whole row takes presses, not only the box.
    auto& hit = go.AddComponent<Image>();
    // Zero alpha keeps it unseen, but UiSystem::Raycast goes by `raycastTarget` and not by colour,
    // so it can still be hit. An object's own graphics are listed before its children's, so it
    // lies behind the box although it is added last.
    hit.color = {0, 0, 0, 0};
    return t;
}

Slider& MakeSlider(Transform& parent, std::string name, const Place& place, float min, float max,
                   float value, bool wholeNumbers) {
    const Theme& th = DefaultTheme();
    GameObject& go = Child(parent, std::move(name));
    RectTransform& rt = Rect(go, place);
    const float h = rt.Size().y;
    auto& hit = go.AddComponent<Image>();
    hit.color = {0, 0, 0, 0};
    // The bands are fractions of the height. At h = 40 the track is inset by 14 above and below,
    // which leaves a strip 12 high; the fill area is inset by 10 at each end and the handle area
    // by 20, half the handle's width, so the handle stays within the slider at both ends.
    auto& bg = MakeImage(go.transform(), "Background", Place::Stretch(0, h * 0.35f, 0, h * 0.35f),
                         ButtonSprite(), th.track);
    bg.type = Image::Type::Sliced;
    bg.raycastTarget = false;
    RectTransform& fillArea = MakeRect(go.transform(), "Fill Area",
                                       Place::Stretch(h * 0.25f, h * 0.35f, h * 0.25f, h * 0.35f));
    // The negative left inset cancels that of the fill area, so the fill begins at the track's
    // left edge.
    auto& fill = MakeImage(fillArea.transform(), "Fill", Place::Stretch(-h * 0.25f, 0, 0, 0),
                           ButtonSprite(), th.button);
    fill.type = Image::Type::Sliced;
    fill.raycastTarget = false;
    RectTransform& handleArea =
        MakeRect(go.transform(), "Handle Slide Area", Place::Stretch(h * 0.5f, 0, h * 0.5f, 0));
    // The x anchors meet in a point and the y anchors stretch, so the handle is h wide and as high
    // as its area, a square.
    Place hp;
    hp.anchorMin = {0, 0};
    hp.anchorMax = {0, 1};
    hp.size = {h, 0};
    auto& handle = MakeImage(handleArea.transform(), "Handle", hp, Sprites::Circle(64), th.icon);
    auto& s = go.AddComponent<Slider>();
    s.fillRect = Ref<RectTransform>(fill.rectTransform());
    s.handleRect = Ref<RectTransform>(handle.rectTransform());
    s.targetGraphic = Ref<Graphic>(handle);
    s.minValue = min;
    s.maxValue = max;
    s.wholeNumbers = wholeNumbers;
    // The value comes after the range and `wholeNumbers`, so that it is applied under the caller's
    // limits and not the component's defaults.
    s.SetValueWithoutNotify(value);
    return s;
}

InputField& MakeInputField(Transform& parent, std::string name, const Place& place,
                           std::string placeholder, int characterLimit) {
    const Theme& th = DefaultTheme();
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& bg = go.AddComponent<Image>();
    bg.sprite = ButtonSprite();
    bg.type = Image::Type::Sliced;
    bg.color = th.field;
    // The placeholder and the typed text have the same insets and alignment, so one appears
    // exactly where the other was.
    auto& ph = Label(go.transform(), "Placeholder", std::move(placeholder),
                     Place::Stretch(12, 4, 12, 4), 0, TextAnchor::MiddleLeft, th.placeholderText);
    ph.fontStyle = FontStyle::Italic;
    auto& text = Label(go.transform(), "Text", "", Place::Stretch(12, 4, 12, 4), 0,
                       TextAnchor::MiddleLeft, th.fieldText);
    // Typed text runs on in one line instead of wrapping into a second one.
    text.horizontalOverflow = HorizontalWrapMode::Overflow;
    auto& f = go.AddComponent<InputField>();
    f.targetGraphic = Ref<Graphic>(bg);
    f.textComponent = Ref<Text>(text);
    f.placeholder = Ref<Graphic>(ph);
    f.characterLimit = characterLimit;
    return f;
}

ScrollRect& MakeScrollView(Transform& parent, std::string name, const Place& place, float spacing) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& bg = go.AddComponent<Image>();
    bg.color = WithAlpha(DefaultTheme().shade, 0.25f);
    RectTransform& viewport = MakeRect(go.transform(), "Viewport", Place::Fill());
    // The mask sits on the viewport and not on the scroll view, so the clip applies to the content
    // while the background is left alone.
    viewport.gameObject().AddComponent<RectMask>();
    // The content is pinned to the viewport's top edge with its pivot there, so when it gets
    // higher only its bottom edge moves down. The height of 0 is just a start, which the fitter
    // replaces from the rows.
    Place cp;
    cp.anchorMin = {0, 1};
    cp.anchorMax = {1, 1};
    cp.pivot = {0.5f, 1};
    cp.size = {0, 0};
    RectTransform& content = MakeRect(viewport.transform(), "Content", cp);
    auto& v = content.gameObject().AddComponent<VerticalLayoutGroup>();
    v.spacing = spacing;
    v.padding = {4, 4, 4, 4};
    content.gameObject().AddComponent<ContentSizeFitter>();
    auto& s = go.AddComponent<ScrollRect>();
    s.viewport = Ref<RectTransform>(viewport);
    s.content = Ref<RectTransform>(content);
    return s;
}

Joystick& MakeJoystick(Transform& parent, std::string name, const Place& place, std::string h,
                       std::string v) {
    GameObject& go = Child(parent, std::move(name));
    RectTransform& rt = Rect(go, place);
    auto& pad = go.AddComponent<Image>();
    pad.sprite = Sprites::Circle(128);
    pad.color = WithAlpha(DefaultTheme().icon, 0.35f);
    // The knob is 45% of the shorter side, so it stays round on an oblong pad: 200 by 160 gives
    // 72.
    const float knob = std::min(rt.Size().x, rt.Size().y) * 0.45f;
    auto& handle = MakeImage(go.transform(), "Handle", Place::Center({knob, knob}),
                             Sprites::Circle(64), WithAlpha(DefaultTheme().icon, 0.85f));
    handle.raycastTarget = false;
    auto& j = go.AddComponent<Joystick>();
    j.handle = Ref<RectTransform>(handle.rectTransform());
    j.horizontalAxis = std::move(h);
    j.verticalAxis = std::move(v);
    return j;
}

TouchPad& MakeTouchPad(Transform& parent, std::string name, const Place& place, std::string h,
                       std::string v) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    auto& hit = go.AddComponent<Image>();
    // Raycasts look only at graphics, so the pad needs this unseen image for touches to find it.
    hit.color = {0, 0, 0, 0};
    auto& p = go.AddComponent<TouchPad>();
    p.horizontalAxis = std::move(h);
    p.verticalAxis = std::move(v);
    return p;
}

ColorPicker& MakeColorPicker(Transform& parent, std::string name, const Place& place) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, place);
    return go.AddComponent<ColorPicker>();
}

VerticalLayoutGroup& AddVerticalLayout(GameObject& go, float spacing, Padding padding) {
    auto& v = go.AddComponent<VerticalLayoutGroup>();
    v.spacing = spacing;
    v.padding = padding;
    return v;
}

HorizontalLayoutGroup& AddHorizontalLayout(GameObject& go, float spacing, Padding padding) {
    auto& h = go.AddComponent<HorizontalLayoutGroup>();
    h.spacing = spacing;
    h.padding = padding;
    return h;
}

GridLayoutGroup& AddGridLayout(GameObject& go, Vec2 cellSize, Vec2 spacing, int columns) {
    auto& g = go.AddComponent<GridLayoutGroup>();
    g.cellSize = cellSize;
    g.cellSpacing = spacing;
    g.columns = columns;
    return g;
}

// Reuses the trigger the object has, so separate callers can add to the same one.
EventTrigger& Trigger(GameObject& go) {
    if (auto* t = go.GetComponent<EventTrigger>()) return *t;
    return go.AddComponent<EventTrigger>();
}

}  // namespace kemudi::Ui
