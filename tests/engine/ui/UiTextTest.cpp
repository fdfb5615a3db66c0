// Rich-text tags as the chat and labels use them, and text drawing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "engine/ui/RichText.h"

namespace kemudi {
namespace {

using test::UiWorld;
using Ui::Place;

// The defaults describe a plain run at the base size of 20, so a case spells out only what
// differs. A sprite of -1 with an empty name means the run is text.
struct Expected {
    Expected(std::string t, std::optional<Color> c = {}, float s = 20, bool b = false,
             bool i = false, int sp = -1, std::string sn = {})
        : text(std::move(t)),
          color(c),
          size(s),
          bold(b),
          italic(i),
          sprite(sp),
          spriteName(std::move(sn)) {}
    std::string text;
    std::optional<Color> color;
    float size;
    bool bold, italic;
    int sprite;
    std::string spriteName;
};

const Color kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};

TEST(UiRichText, ParsesTheGameTags) {
    struct Case {
        const char* text;
        std::vector<Expected> runs;
    };
    // Every case is parsed with a base size of 20. Percentages are taken of that base, so 150%
    // gives 30 and 100% returns to 20, while +4 gives 24. A sprite is a run of its own with empty
    // text, and neighbouring text of the same style stays in one run.
    const std::vector<Case> cases = {
        // A chat line with an emoji code replaced by an enlarged sprite.
        {"<color=#00FF00>Budi : </color><color=#ffffffff>hai "
         "<size=150%><sprite=0><size=100%></color>\n",
         {{"Budi : ", kGreen}, {"hai ", kWhite}, {"", kWhite, 30, false, false, 0}, {"\n"}}},
        {"<color=#00FF00>New Driver:</color><color=#ffffffff>Budi</color>\n",
         {{"New Driver:", kGreen}, {"Budi", kWhite}, {"\n"}}},
        {"<b>Tebal</b> <i>miring</i>",
         {{"Tebal", {}, 20, true}, {" "}, {"miring", {}, 20, false, true}}},
        {"<b><i>x</i></b>", {{"x", {}, 20, true, true}}},
        {"<color=red>r</color><color=\"blue\">b</color>",
         {{"r", Color{1, 0, 0, 1}}, {"b", Color{0, 0, 1, 1}}}},
        {"<color=#FF000080>half</color>", {{"half", Color{1, 0, 0, 128 / 255.0f}}}},
        {"<size=40>besar</size>kecil <size=+4>x", {{"besar", {}, 40}, {"kecil "}, {"x", {}, 24}}},
        {"<sprite name=\"smile\"> <sprite index=2>",
         {{"", {}, 20, false, false, -1, "smile"}, {" "}, {"", {}, 20, false, false, 2}}},
        // Not tags: shown as typed.
        {"<foo>bar", {{"<foo>bar"}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x"}}},
        {"a < b > c", {{"a < b > c"}}},
        {"<sprite=x>", {{"<sprite=x>"}}},
        {"<noparse><b>x</b></noparse>y", {{"<b>x</b>y"}}},
        {"</color>stray</b>", {{"stray"}}},
        // A size a player could type to fill the screen is held to the limit.
        {"<size=99999>x", {{"x", {}, kMaxRichSize}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = ParseRichText(c.text, 20.0f);
        // The count has to match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(i);
            const RichRun& r = runs[i];
            const Expected& e = c.runs[i];
            EXPECT_EQ(r.text, e.text);
            // Presence is compared on its own, because the channel checks below are skipped when
            // either side has no colour.
            EXPECT_EQ(r.color.has_value(), e.color.has_value());
            if (r.color && e.color) {
                EXPECT_NEAR(r.color->r, e.color->r, 1e-3f);
                EXPECT_NEAR(r.color->g, e.color->g, 1e-3f);
                EXPECT_NEAR(r.color->b, e.color->b, 1e-3f);
                EXPECT_NEAR(r.color->a, e.color->a, 1e-3f);
            }
            EXPECT_FLOAT_EQ(r.size, e.size);
            EXPECT_EQ(r.bold, e.bold);
            EXPECT_EQ(r.italic, e.italic);
            // A sprite may be expected by index or by name. One given by name keeps the index at
            // -1, so both fields decide whether the run is a sprite.
            EXPECT_EQ(r.isSprite, e.sprite >= 0 || !e.spriteName.empty());
            EXPECT_EQ(r.spriteIndex, e.sprite);
            EXPECT_EQ(r.spriteName, e.spriteName);
        }
    }
    // Escaped text shows exactly as given, tags and all.
    const std::string typed = "<color=red>hi</color> </noparse><b>";
    // The typed text contains a closing noparse tag, which would end a simple noparse wrapper
    // early. Getting one uncoloured run back shows that the escape copes with that as well.
    const auto runs = ParseRichText(EscapeRichText(typed), 20.0f);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, typed);
    EXPECT_FALSE(runs[0].color.has_value());
    EXPECT_EQ(StripRichText("<b>a</b><sprite=1>b"), "ab");
}

TEST(UiRichText, DrawsColouredGlyphsAndInlineSprites) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& label =
        Ui::MakeText(canvas.transform(), "TextChat", "<color=#00FF00>ab</color>c<sprite=0>",
                     Place::Center({400, 60}), 20, TextAnchor::MiddleLeft, kWhite);
    auto emoji = std::make_shared<SpriteAsset>();
    // The image is kept so that the loop below can tell sprite commands from glyph commands by
    // comparing pointers.
    auto img = UiImage::Create(8, 8);
    emoji->sprites.push_back(Sprite::FromImage(img, "smile"));
    label.spriteAsset = emoji;
    w.Frame();
    const UiDrawList l = w.Draw();
    // Indices are counted, not vertices, so each quad weighs six however its corners are shared.
    // Glyphs are sorted by vertex colour, sprites by the image of their command.
    int green = 0, white = 0, spriteVerts = 0;
    for (const auto& cmd : l.commands)
        for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
            const UiVertex& v = l.vertices[l.indices[i]];
            if (cmd.image == img)
                ++spriteVerts;
            else if (v.color == kGreen)
                ++green;
            else if (v.color == kWhite)
                ++white;
        }
    EXPECT_EQ(green, 12);  // two glyph quads, six indices each
    // The letter c follows the closing colour tag, so it falls back to the label's own white.
    EXPECT_EQ(white, 6);
    EXPECT_EQ(spriteVerts, 6);
}

TEST(UiText, WrapsAndAligns) {
    UiWorld w;
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& t = Ui::MakeText(canvas.transform(), "Label", "aaa bbb ccc", Place::Center({200, 200}),
                           20, TextAnchor::UpperRight);
    w.Frame();
    // Eleven characters at size 20 must measure more than 60, and the 200 wide box still holds
    // them on one row.
    const float oneLine = t.PreferredWidth();
    EXPECT_GT(oneLine, 60.0f);
    EXPECT_EQ(t.Layout().lineCount, 1);
    t.rectTransform().SetSizeDelta({oneLine * 0.5f, 200});  // room for one word and a bit
    // No frame runs after the resize, so Layout has to notice the new width itself. Half the line
    // is too narrow for two of the three words, which gives three rows.
    EXPECT_EQ(t.Layout().lineCount, 3);
    // Both start far below any real coordinate so that the first quad replaces them. The y axis
    // points up here, so the top edge is the largest y plus height.
    float right = -1e9f, top = -1e9f;
    for (const auto& q : t.Layout().quads) {
        right = std::max(right, q.rect.x + q.rect.width);
        top = std::max(top, q.rect.y + q.rect.height);
    }
    const UiRect r = t.rectTransform().Rect();
    EXPECT_NEAR(right, r.x + r.width, 3.0f);
    EXPECT_LE(top, r.y + r.height);
    // With an upper anchor the highest glyph must lie within one font size of the box's top edge.
    EXPECT_GT(top, r.y + r.height - 20);
    EXPECT_GT(t.PreferredHeight(), 2.5f * 20);
    // Rows that do not fit are cut off, the first always shows.
    t.rectTransform().SetSizeDelta({oneLine * 0.5f, 10});
    // The box is 10 high, less than a single row at size 20, yet one row remains.
    EXPECT_EQ(t.Layout().lineCount, 1);
}

}  // namespace
}  // namespace kemudi
