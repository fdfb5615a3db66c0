/*
 * Checks how theme text becomes typed values or an error, and how a UIThemeManager passes those
 * values on to buttons and headers. The Theme fixture owns a Runtime and one Canvas; tests build
 * buttons under that canvas, hand them to the manager and read back their Image and Text
 * components. A theme reaches the manager either by direct assignment followed by
 * ApplyThemeInEditor, or from Resources through OnValidate. The header test also has to run a
 * frame before the header's colours can be read.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/UIThemeManager.h"

using namespace kemudi;

namespace {
struct Theme : ::testing::Test {
    Theme() { Log::SetConsole(false); }
    Runtime rt;
    // Members are built in declaration order, so rt has to stay above this line: the canvas is
    // created while a Runtime already exists.
    Canvas& canvas = Ui::MakeCanvas("Canvas");
    Button& MakeButton(const char* name) {
        return Ui::MakeButton(canvas.transform(), name, name, Ui::Place::Fill());
    }
    Image& ImageOf(Button& b) { return *b.GetComponent<Image>(); }
};
}  // namespace

TEST(UIThemeConfig, ReadsItsFieldsAndRefusesWhatItCannotUse) {
    std::string error;
    auto t = UIThemeConfig::Parse(
        "# a comment\nMainColor = #FF000080\nbuttonFontSize = 18\n"
        "MainButtonImage = rounded 48 12\nNavbarButtonImage = none\n",
        error);
    ASSERT_TRUE(t) << error;
    // The last two hex digits are the alpha: 80 is 128 in decimal, hence 128 / 255 and not exactly
    // 0.5.
    EXPECT_EQ(t->MainColor, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(t->buttonFontSize, 18.0f);
    EXPECT_TRUE(t->MainButtonImage);
    EXPECT_FALSE(t->NavbarButtonImage);
    EXPECT_EQ(t->NavbarColor, (Color{0, 0, 1, 1}));  // not named: the default
    EXPECT_EQ(t->headerFontSize, 24.0f);

    for (const char* bad : {"MainColor = teal-ish", "buttonFontSize = 1e9", "Shiny = yes",
                            "headerFont = ../../etc/passwd", "MainButtonImage = rounded 48 40"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UIThemeConfig::Parse(std::string("\n") + bad, error));
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u);
    }
}

TEST_F(Theme, ListsTakeTheirColoursAndOnlySetSpritesThemeHas) {
    auto& nav = MakeButton("Nav");
    auto& main = MakeButton("Main");
    auto& arrow = MakeButton("Arrow");
    // Read before the theme is applied, so the later comparison can show that the sprite was left
    // as it was.
    const SpriteHandle authored = ImageOf(main).sprite;
    auto& m = GameObject::Create("UIThemeManager").AddComponent<UIThemeManager>();
    auto t = std::make_shared<UIThemeConfig>();
    t->NavbarColor = {0, 1, 0, 1};
    t->MainColor = {1, 0.5f, 0, 1};
    t->buttonFontSize = 30;
    t->NavbarButtonImage = Sprites::Circle(32);
    m.themeConfig = t;
    m.navbarButtons = {Ref<Button>(nav), Ref<Button>()};  // an empty entry is skipped
    m.mainButtons = {Ref<Button>(main)};
    m.ArrowButtons = {Ref<Button>(arrow)};
    m.ApplyThemeInEditor();
    EXPECT_EQ(ImageOf(nav).color, t->NavbarColor);
    EXPECT_EQ(ImageOf(nav).sprite, t->NavbarButtonImage);
    EXPECT_EQ(nav.GetComponentInChildren<Text>()->fontSize, 30);
    EXPECT_EQ(ImageOf(main).color, t->MainColor);
    EXPECT_EQ(ImageOf(main).sprite, authored);  // the theme has no main sprite
    // buttonFontSize reaches the navbar label only; a button in mainButtons takes the colour but
    // keeps its own text size.
    EXPECT_NE(main.GetComponentInChildren<Text>()->fontSize, 30);
    EXPECT_EQ(ImageOf(arrow).color, t->MainColor);
}

TEST_F(Theme, HeadersFollowTheSceneThemeAndASecondManagerGoes) {
    LogCapture log;
    Resources::Add("UIThemeConfig", std::make_shared<UIThemeConfig>());
    auto& first = GameObject::Create("UIThemeManager").AddComponent<UIThemeManager>();
    // themeConfig was not assigned by hand, so the assertion below holds only if OnValidate
    // fetched it from Resources.
    first.OnValidate();
    ASSERT_TRUE(first.themeConfig);
    auto& second = GameObject::Create("UIThemeManager2").AddComponent<UIThemeManager>();
    EXPECT_EQ(UIThemeManager::Instance.Get(), &first);
    // Destruction is only requested at this point, which is why second can still be read through
    // its reference.
    EXPECT_TRUE(second.gameObject().DestroyRequested());

    auto& yes = MakeButton("Yes");
    auto& no = MakeButton("No");
    auto& headerGo = GameObject::Create("Header", &canvas.transform());
    auto& h = headerGo.AddComponent<UIHeader>();
    h.headerImage = &Ui::MakeImage(headerGo.transform(), "Strip", Ui::Place::Fill());
    h.headerText = &Ui::MakeText(headerGo.transform(), "Title", "Judul", Ui::Place::Fill());
    h.buttonYes = &yes;
    h.buttonNo = &no;
    rt.Frame(0.02f);
    EXPECT_EQ(h.headerImage->color, first.themeConfig->MainColor);
    EXPECT_EQ(h.headerText->fontSize, 24);
    EXPECT_EQ(ImageOf(yes).color, first.themeConfig->MainColor);
    EXPECT_EQ(ImageOf(no).color, first.themeConfig->buttonColorNo);
    EXPECT_FALSE(ImageOf(yes).sprite);  // no modal sprite in the theme: the buttons lose theirs
    EXPECT_FALSE(ImageOf(no).sprite);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(Theme, AMissingThemeResourceIsReported) {
    // Guarantees that no theme is registered, whatever was added to Resources before.
    Resources::Clear();
    LogCapture log;
    auto& m = GameObject::Create("UIThemeManager").AddComponent<UIThemeManager>();
    m.OnValidate();
    EXPECT_FALSE(m.themeConfig);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "UIThemeConfig.asset tidak ditemukan di Resources!"));
}
