// Rect layout across screen sizes, hand-moved objects, radial fill geometry, scrolling.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestWorld.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiSystem.h"

namespace kemudi {
namespace {

using test::UiWorld;
using Ui::Place;

// Compares the four values separately, to a hundredth of a pixel, so a failure names the side that
// is off.
void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

TEST(UiLayout, AnchorsFollowTheScreenSize) {
    UiWorld w;
    // The canvas is designed for 1280x720 and weighs width and height equally, so its scale is the
    // geometric mean of the two ratios.
    auto& canvas = Ui::MakeCanvas("Canvas", 0, {1280, 720}, 0.5f);
    auto& corner =
        Ui::MakeRect(canvas.transform(), "Corner", Place::At({1, 1}, {-20, -20}, {100, 50}));
    auto& bar = Ui::MakeRect(canvas.transform(), "Bar", Place::BottomBar(80, 10));
    auto& dot = Ui::MakeRect(corner.transform(), "Dot", Place::Center({20, 20}));
    struct Case {
        int w, h;
        float scale;
        UiRect corner, bar;
    };
    const float k = std::sqrt(1.5f);  // 1920x720: width x1.5, height x1, met halfway in log space
    // The corner rect hangs 20 in from the top right: 1280 - 20 - 100 = 1160 and 720 - 20 - 50 =
    // 650. The bar keeps a margin of 10, leaving 1280 - 20 = 1260 of width. In the last row k is
    // about 1.2247, so the corner starts near x = 1773.
    const Case cases[] = {
        {1280, 720, 1.0f, {1160, 650, 100, 50}, {10, 10, 1260, 80}},
        {2560, 1440, 2.0f, {2320, 1300, 200, 100}, {20, 20, 2520, 160}},
        {1920,
         720,
         k,
         {1920 - 120 * k, 720 - 70 * k, 100 * k, 50 * k},
         {10 * k, 10 * k, 1920 - 20 * k, 80 * k}},
    };
    // The same canvas is resized from case to case, so this also checks that a new screen size
    // reaches objects that were already laid out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        w.SetScreen(c.w, c.h);
        w.Frame();
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        ExpectRect(corner.ScreenBounds(), c.corner.x, c.corner.y, c.corner.width, c.corner.height);
        ExpectRect(bar.ScreenBounds(), c.bar.x, c.bar.y, c.bar.width, c.bar.height);
        // The transform's position is the pivot in screen pixels.
        EXPECT_NEAR(corner.transform().Position().x, c.corner.x + c.corner.width, 0.01f);
        // The pivot of this rect is its top right corner, hence the added width and height.
        EXPECT_NEAR(corner.transform().Position().y, c.corner.y + c.corner.height, 0.01f);
        const Vec2 centre = dot.ScreenCenter();
        EXPECT_NEAR(centre.x, c.corner.x + c.corner.width / 2, 0.01f);
        EXPECT_NEAR(centre.y, c.corner.y + c.corner.height / 2, 0.01f);
    }
}

TEST(UiLayout, TransformRotationAndHandWrittenPositions) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& corner =
        Ui::MakeRect(canvas.transform(), "Corner", Place::At({1, 1}, {-20, -20}, {100, 50}));
    // A quarter turn about the pivot (counter-clockwise on screen).
    corner.transform().SetLocalEulerAngles({0, 0, 90});
    w.Frame();
    // The pivot is at (1260, 700) and the rect reached 100 left and 50 down from it. A
    // counter-clockwise quarter turn swings that to 50 right and 100 down: x 1260..1310, y
    // 600..700, partly off the screen.
    ExpectRect(corner.ScreenBounds(), 1260, 600, 50, 100);
    EXPECT_TRUE(corner.ContainsScreenPoint({1280, 650}));
    // This point was inside the rect before the turn, so the hit test has to use the rotated
    // shape.
    EXPECT_FALSE(corner.ContainsScreenPoint({1200, 680}));

    // A position written to the transform (a map marker) becomes the anchored position.
    auto& marker = Ui::MakeRect(canvas.transform(), "Marker", Place::Center({10, 10}));
    // The value can be read back as the anchored position at once, before a frame has run, and it
    // must survive the later relayout.
    marker.transform().SetLocalPosition({47.5f, 0, 0});
    EXPECT_NEAR(marker.AnchoredPosition().x, 47.5f, 1e-4f);
    w.SetScreen(2560, 1440);
    w.Frame();
    EXPECT_NEAR(marker.AnchoredPosition().x, 47.5f, 1e-4f);
    // At 2560x1440 the scale is 2, so 47.5 canvas units become 95 pixels from the centre at 1280.
    EXPECT_NEAR(marker.ScreenCenter().x, 1280 + 95.0f, 0.01f);
}

// Sums half the absolute cross product of each triangle, so the winding does not matter.
// Overlapping triangles count twice, which makes a fill that covers a part again show up as too
// large.
float Area(const UiDrawList& l) {
    float a = 0;
    // Adding 2 to the index, and not subtracting from the unsigned size, keeps an empty list from
    // wrapping around.
    for (std::size_t i = 0; i + 2 < l.indices.size(); i += 3) {
        const Vec2 p = l.vertices[l.indices[i]].position, q = l.vertices[l.indices[i + 1]].position,
                   r = l.vertices[l.indices[i + 2]].position;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// A 100x50 radial image centred at (640, 360).
// Layout runs when something it reads changed, until it settles, and not on a frame
// where nothing did.
TEST(UiLayout, RelaysOutOnlyWhenSomethingItReadsChanged) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& list = Ui::MakeRect(canvas.transform(), "List", Place::Center({300, 10}));
    auto& group = list.gameObject().AddComponent<VerticalLayoutGroup>();
    list.gameObject().AddComponent<ContentSizeFitter>();
    auto& label = Ui::MakeText(list.transform(), "Label", "one line", Place::Center({300, 20}));
    auto& row = Ui::MakeRect(list.transform(), "Row", Place::Center({300, 40}));
    auto& element = row.gameObject().AddComponent<LayoutElement>();
    element.preferredHeight = 40;
    auto& ui = w.rt.Get<UiSystem>();
    // Five frames give the layout time to settle; the sixth must then leave the pass counter where
    // it was.
    auto settle = [&] {
        for (int i = 0; i < 5; ++i) w.Frame();
        const auto passes = ui.LayoutPasses();
        w.Frame();
        EXPECT_EQ(ui.LayoutPasses(), passes) << "an unchanged frame lays nothing out";
    };
    settle();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases share one scene and run in order: switching the row on is a change only because
    // the case before switched it off.
    const Case cases[] = {
        {"text",
         [&] { label.text = "a label long enough to wrap onto a second line and a third"; }},
        {"a layout element's field", [&] { element.preferredHeight = 70; }},
        {"the group's spacing", [&] { group.spacing = 12; }},
        {"a child switched off", [&] { row.gameObject().SetActive(false); }},
        {"a child switched on", [&] { row.gameObject().SetActive(true); }},
        {"a child moved by hand",
         [&] {
             label.transform().SetLocalPosition({5, 5, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float height = list.Size().y;
        const Vec3 labelAt = label.transform().LocalPosition();
        const auto passes = ui.LayoutPasses();
        c.change();
        w.Frame();
        EXPECT_GT(ui.LayoutPasses(), passes);
        // Either the list's height changed or the label is back where it was. A move by hand
        // alters no height, so that case passes only if the group restored the position.
        EXPECT_TRUE(list.Size().y != height || label.transform().LocalPosition() == labelAt);
        settle();
    }
    // Moved by hand and put back by the group; the screen's size reaches the canvas.
    EXPECT_NEAR(label.rectTransform().AnchoredPosition().x, 150.0f, 0.01f);
    // Measured in canvas units before the screen shrinks to half size; the scale drops to 0.5
    // while the height in those units stays.
    const float height = list.Size().y;
    w.SetScreen(640, 360);
    const auto passes = ui.LayoutPasses();
    w.Frame();
    EXPECT_GT(ui.LayoutPasses(), passes);
    EXPECT_NEAR(list.Size().y, height, 0.01f);  // canvas units follow the reference size
    EXPECT_NEAR(canvas.transform().LocalScale().x, 0.5f, 1e-4f);
}

TEST(UiLayout, RadialFillGeometry) {
    struct Case {
        float amount;
        int origin;
        bool clockwise;
        float area;
        int quadrantX, quadrantY;  // side of the centre every vertex lies on (0: any)
    };
    // The full 100x50 image has an area of 5000 and a quadrant 1250. An eighth gives 625, half a
    // quadrant, because the sweep is measured in the image's stretched shape and reaches the
    // corner at 45 degrees. Half from the bottom, clockwise, covers the left side.
    const Case cases[] = {
        {0.0f, Image::kOriginTop, true, 0, 0, 0},
        {0.125f, Image::kOriginTop, true, 625, 1, 1},
        {0.25f, Image::kOriginTop, true, 1250, 1, 1},
        {0.25f, Image::kOriginTop, false, 1250, -1, 1},
        {0.5f, Image::kOriginBottom, true, 2500, -1, 0},
        {1.0f, Image::kOriginTop, true, 5000, 0, 0},
        {7.0f, Image::kOriginTop, true, 5000, 0, 0},  // clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.amount << " from " << c.origin << (c.clockwise ? " cw" : " ccw"));
        UiWorld w;
        auto& canvas = Ui::MakeCanvas("Canvas");
        auto& img = Ui::MakeImage(canvas.transform(), "Circle", Place::Center({100, 50}));
        img.type = Image::Type::Filled;
        img.fillMethod = Image::FillMethod::Radial360;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        w.Frame();
        const UiDrawList l = w.Draw();
        EXPECT_NEAR(Area(l), c.area, 0.05f);
        if (c.area == 0) {
            EXPECT_TRUE(l.indices.empty());
        }
        for (const auto& v : l.vertices) {
            // Multiplying by the expected sign turns both directions into one test; the small
            // tolerance admits vertices on the centre line.
            if (c.quadrantX) {
                EXPECT_GE(c.quadrantX * (v.position.x - 640), -1e-3f);
            }
            if (c.quadrantY) {
                EXPECT_GE(c.quadrantY * (v.position.y - 360), -1e-3f);
            }
            EXPECT_GE(v.position.x, 590 - 1e-3f);
            EXPECT_LE(v.position.x, 690 + 1e-3f);
        }
    }
}

TEST(UiLayout, ScrollViewToTheBottomAfterRowsGrowIt) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& view = Ui::MakeScrollView(canvas.transform(), "Chat", Place::Center({400, 200}));
    w.Frame();
    EXPECT_EQ(view.VerticalNormalizedPosition(), 0.0f);  // fits: nothing to scroll
    for (int i = 0; i < 10; ++i)
        Ui::MakeRect(view.content->transform(), "Row", Place::Center({0, 50}));
    // Position 0 is the bottom. The request has to be remembered until the next layout, since the
    // content does not have its new height yet.
    view.SetVerticalNormalizedPosition(0);  // asked before the content has grown
    w.Frame();
    const UiRect viewport = view.viewport->ScreenBounds(), content = view.content->ScreenBounds();
    // Ten rows of 50, nine gaps of 4 and 8 of padding make 544, more than the view's 200, so there
    // is now something to scroll.
    EXPECT_NEAR(content.height, 10 * 50 + 9 * 4 + 8, 0.01f);
    EXPECT_NEAR(content.y, viewport.y, 0.01f) << "the last row shows at the bottom";
    EXPECT_NEAR(view.VerticalNormalizedPosition(), 0.0f, 1e-4f);
    view.SetVerticalNormalizedPosition(1);
    // At position 1 the top edges line up, and this holds straight after the call, without another
    // frame.
    EXPECT_NEAR(view.content->ScreenBounds().y + content.height, viewport.y + viewport.height,
                0.01f);
    // A drag past the end stays clamped.
    w.Down(0, {640, 300});
    // The view is already at the top, so pulling the content further down has nowhere to go. The
    // upward drag that follows is the one that scrolls.
    w.Move(0, {640, 250});
    w.Move(0, {640, 100});
    w.Up(0);
    EXPECT_NEAR(view.VerticalNormalizedPosition(), 1.0f, 1e-4f);
    w.Down(0, {640, 300});
    w.Move(0, {640, 340});
    w.Move(0, {640, 400});
    w.Up(0);
    EXPECT_LT(view.VerticalNormalizedPosition(), 1.0f);

    // A label row is as tall as its wrapped lines.
    auto& line =
        Ui::MakeText(view.content->transform(), "Line",
                     std::string(60, 'w') + " " + std::string(60, 'w'), Place::Center({0, 10}), 20);
    // One frame must be enough to wrap the text and to replace the height of 10 given above with
    // the height the wrapped lines need.
    w.Frame();
    EXPECT_GT(line.rectTransform().Size().y, 3 * 20.0f);
    EXPECT_NEAR(line.rectTransform().Size().y, line.PreferredHeight(), 0.01f);
}

}  // namespace
}  // namespace kemudi
