// The theme dresses every screen: the menu and the drive are built twice, once in the
// built-in theme and once in a theme that differs from it in every field, and each
// widget of the two builds is compared. Whatever looks the same in both did not take
// its look from the theme, and must be one of the few deliberate exceptions below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/customization/GalleryPicker.h"
#include "game/play/LobbyManager.h"
#include "game/online/RoomManager.h"
#include "game/shell/UIThemeConfig.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Every field away from the built-in theme; labels at twice the built-in body size.
const char* const kOtherTheme = R"(
NavbarColor = #102030
buttonFont = DejaVuSansMono-Bold.ttf
buttonFontSize = 21
NavbarButtonImage = rounded 40 3
MainColor = #11AA55
SidebarButtonImage = rounded 40 5
MainButtonImage = rounded 40 7
headerFont = DejaVuSerif-Bold.ttf
headerFontSize = 37
modalButtonImage = rounded 40 9
buttonColorNo = #773311
PanelColor = #334455CC
PanelImage = rounded 40 11
ShadeColor = #22001199
TextColor = #FFEE99
AccentColor = #AA22CC
IconColor = #99DDFF
FieldColor = #EEFFEE
FieldTextColor = #002244
TrackColor = #556600
textFont = DejaVuSerif.ttf
textFontSize = 48
)";

// What a widget looks like, in terms of the theme of its own build.
struct Look {
    std::string path;
    bool text = false;
    Color color{};
    int fontSize = 0;
    int font = -1;             // which of the theme's fonts: text, button, header; -1 none
    bool themeSprite = false;  // one of the theme's button or panel sprites
    bool buttonFace = false;   // the image a button shows
    bool picture = false;      // a raw image: a camera's or a photo's texture
};

std::string PathOf(const GameObject& go) {
    std::string p = go.name;
    for (const Transform* t = go.transform().Parent(); t; t = t->Parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

std::vector<Look> Walk(const UIThemeConfig& theme) {
    const std::shared_ptr<Font> fonts[] = {theme.textFont, theme.buttonFont, theme.headerFont};
    const SpriteHandle sprites[] = {theme.NavbarButtonImage, theme.SidebarButtonImage,
                                    theme.MainButtonImage, theme.modalButtonImage,
                                    theme.PanelImage};
    std::vector<Look> out;
    for (Scene* scene : {SceneManager::ActiveScene(), &SceneManager::PersistentScene()})
        for (GameObject* root : scene->RootObjects()) {
            if (!root->GetComponent<Canvas>()) continue;
            for (Graphic* g : root->GetComponentsInChildren<Graphic>(true)) {
                Look l;
                l.path = PathOf(g->gameObject());
                l.color = g->color;
                if (auto* t = dynamic_cast<Text*>(g)) {
                    l.text = true;
                    l.fontSize = t->fontSize;
                    for (int i = 0; i < 3; ++i)
                        if (t->font && t->font == fonts[i]) l.font = i;
                }
                if (auto* img = dynamic_cast<Image*>(g)) {
                    l.themeSprite = img->sprite && std::find(std::begin(sprites), std::end(sprites),
                                                             img->sprite) != std::end(sprites);
                    auto* b = g->GetComponent<Button>();
                    l.buttonFace = b && b->targetGraphic.Get() == g;
                }
                l.picture = dynamic_cast<RawImage*>(g) != nullptr;
                out.push_back(std::move(l));
            }
        }
    return out;
}

// The first component of a kind in the active scene.
template <class T> T* FindFirst() {
    for (GameObject* root : SceneManager::ActiveScene()->RootObjects()) {
        const auto found = root->GetComponentsInChildren<T>(true);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

// One row of each list the screens fill at run time, made long after their builder.
void MakeRunTimeRows(bool menu) {
    if (menu) {
        auto* picker = FindFirst<GalleryPicker>();
        ASSERT_TRUE(picker && picker->list && picker->makeRow);
        picker->makeRow(picker->list->transform(), "foto.png", [] {});
        return;
    }
    auto* lobby = FindFirst<LobbyManager>();
    auto* room = FindFirst<RoomManager>();
    ASSERT_TRUE(lobby && lobby->RoomList && lobby->roomRow);
    ASSERT_TRUE(room && room->InsideRoomPanel && room->playerRow);
    lobby->roomRow(lobby->RoomList->transform());
    room->playerRow(room->InsideRoomPanel->transform());
}

// The menu as it first shows, then the drive a frame after it starts, in one theme, each
// with the rows its lists make at run time.
struct Screens {
    std::vector<Look> menu, play;
    UIThemeConfig theme;
};
Screens Build(const char* themeText) {
    Runtime rt;
    content::RegisterGameContent();
    if (themeText) {
        std::string error;
        auto t = UIThemeConfig::Parse(themeText, error);
        EXPECT_TRUE(t) << error;
        Resources::Add("UIThemeConfig", std::make_shared<UIThemeConfig>(*t));
    }
    Screens s;
    s.theme = *Resources::Load<UIThemeConfig>("UIThemeConfig");
    SceneManager::Load("Menu");
    rt.Frame(kDt);
    MakeRunTimeRows(true);
    s.menu = Walk(s.theme);
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    rt.Frame(kDt);
    MakeRunTimeRows(false);
    s.play = Walk(s.theme);
    Resources::Clear();
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The deliberate exceptions, by the end of their path: fades to black whose opacity
// is their whole job; status lines whose colour is their meaning (red refused, green
// done, the comfort meter from green to red) whatever the theme; pictures that show
// themselves (the minimap's camera view, the colour wheel, the chat's emoji, another
// game's icon).
const char* const kExceptions[] = {
    "LoadingManager/screenFade",
    "ScreenFade",
    "TeleportFade",
    "warningBrake/Text",
    "PasswordWarning",
    "RoomNameWarning",
    "PasswordWrong",
    "LoginPanel/Box/Sukses",
    "LoginPanel/Box/ToShort",
    "LoginPanel/Box/Warning",
    "LoginPanel/Box/Taken",
    "Kenyamanan/Isi",
    "ModalLivery/TombolGood",
    "ModalLivery/TombolBad",
    "Minimap/MapView",
    "RimsColorPicker",
    "ShowSmileys/Face",
    "FrameSmiley/Smiley0",
    "FrameSmiley/Smiley1",
    "FrameSmiley/Smiley2",
    "FrameSmiley/Smiley3",
    "popupPanel/Box/gameIcon",
};
bool Excepted(const Look& l) {
    if (l.picture) return true;                     // shows a texture, not a look
    if (l.color.a == 0.0f && !l.text) return true;  // an invisible hit area
    return std::any_of(std::begin(kExceptions), std::end(kExceptions),
                       [&](const char* e) { return EndsWith(l.path, e); });
}

void Compare(const std::vector<Look>& a, const std::vector<Look>& b, const UIThemeConfig& other) {
    ASSERT_EQ(a.size(), b.size()) << "the two builds differ in their widgets";
    const float scale = other.textFontSize / 24.0f;
    int checked = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(b[i].path);
        ASSERT_EQ(a[i].path, b[i].path);
        if (Excepted(b[i])) continue;
        ++checked;
        EXPECT_NE(a[i].color, b[i].color) << "a colour of its own";
        if (b[i].text) {
            EXPECT_GE(b[i].font, 0) << "a font of its own";
            const int sizes[] = {int(std::lround(a[i].fontSize * scale)),
                                 int(std::lround(other.buttonFontSize)),
                                 int(std::lround(other.headerFontSize))};
            EXPECT_NE(std::find(std::begin(sizes), std::end(sizes), b[i].fontSize), std::end(sizes))
                << "a size of its own: " << b[i].fontSize << " (built-in " << a[i].fontSize << ")";
        }
        EXPECT_TRUE(b[i].themeSprite || !(b[i].buttonFace || a[i].themeSprite))
            << "a sprite of its own";
    }
    EXPECT_GT(checked, 100);  // the walk reached the screens, not only a canvas or two
}

}  // namespace

TEST(ThemeCoverage, EveryWidgetOfTheMenuAndTheDriveTakesItsLookFromTheTheme) {
    Log::SetConsole(false);
    const Screens builtIn = Build(nullptr);
    const Screens other = Build(kOtherTheme);
    {
        SCOPED_TRACE("menu");
        Compare(builtIn.menu, other.menu, other.theme);
    }
    {
        SCOPED_TRACE("drive");
        Compare(builtIn.play, other.play, other.theme);
    }
}
