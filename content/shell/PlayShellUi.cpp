// The drive's shell screens: the teleport dialog with its confirmation and fade, and the
// round minimap with its own top-down camera.
#include <memory>

#include "content/kit/Kit.h"
#include "content/shell/ShellUi.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiBuilder.h"
#include "game/settings/SoundManager.h"
#include "game/shell/CameraMinimap.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/MapMarker.h"
#include "game/shell/MinimapManager.h"
#include "game/shell/OnGameobjectDisabled.h"
#include "game/shell/RoundRawImage.h"
#include "game/shell/TeleportManager.h"
#include "game/shell/UIThemeManager.h"

namespace kemudi::content {

namespace {
using Ui::Place;

constexpr float kMapSize = 190.0f;      // on screen, canvas units
constexpr float kRadarMetres = 160.0f;  // world distance the map's radius shows

// A round dot (markers) or an arrow pointing up (the player) in one colour on clear.
SpriteHandle Dot(Color c, int size, bool arrow = false) {
    auto img = UiImage::Create(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const bool in =
                arrow ? dy >= -r * 0.6f && dy <= r * 0.9f && std::abs(dx) <= (r - dy) * 0.5f
                      : dx * dx + dy * dy <= r * r;
            std::uint8_t* p = &img->pixels[size_t(y * size + x) * 4];
            p[0] = std::uint8_t(255 * c.r), p[1] = std::uint8_t(255 * c.g),
            p[2] = std::uint8_t(255 * c.b);
            p[3] = in ? 255 : 0;
        }
    return Sprite::FromImage(img);
}

Button& DialogButton(Transform& parent, std::string name, std::string label, const Place& place,
                     std::function<void()> fn, ThemeRole role = ThemeRole::Main) {
    return Themed(Ui::MakeButton(parent, std::move(name), std::move(label), place,
                                 [fn] {
                                     SoundManager::playClick();
                                     fn();
                                 }),
                  role);
}

// A dialog over the drive, built closed: a shade over the screen, a box with its header
// strip and title.
struct ShellDialog {
    GameObject& backdrop;
    Transform& box;
    Image& strip;
    Text& title;
};
ShellDialog MakeShellDialog(Transform& c, const char* name, const char* title, Vec2 size) {
    auto& panel = Ui::MakePanel(c, name, Place::Fill(), Ui::DefaultTheme().shade);
    auto& box = Ui::MakePanel(panel.transform(), "Box", Place::Center(size));
    auto& strip =
        Ui::MakeImage(box.transform(), "HeaderImage", Place::TopBar(70), Sprites::White());
    strip.raycastTarget = false;
    auto& text = Ui::MakeText(box.transform(), "Header", title,
                              Place::At({0.5f, 1}, {0, -10}, {size.x - 100, 50}), 30,
                              TextAnchor::MiddleCenter);
    panel.gameObject().SetActive(false);
    return {panel.gameObject(), box.transform(), strip, text};
}

std::function<void()> Shows(GameObject& go, bool shown) {
    Ref<GameObject> ref(go);
    return [ref, shown] {
        if (ref) ref->SetActive(shown);
    };
}

KeyboardNavigation& BuildTeleport(Transform& c, GameObject* destinations, Scene& scene) {
    auto& tm = scene.CreateObject("TeleportManager").AddComponent<TeleportManager>();
    if (destinations) {
        Transform& d = destinations->transform();
        auto at = [&](const char* name) {
            Transform* t = d.Find(name);
            return t ? &t->gameObject() : nullptr;
        };
        tm.Garage = at("Garage");
        tm.POI = at("POI");
        tm.GasStation = at("GasStation");
        tm.TestTrack = at("TestTrack");
        tm.RestArea1 = at("RestArea1");
        tm.RestArea2 = at("RestArea2");
    }
    Ref<TeleportManager> t(tm);

    const ShellDialog teleport = MakeShellDialog(c, "TeleportPanel", "Teleport", {700, 460});
    GameObject& panel = teleport.backdrop;
    Transform& box = teleport.box;
    const auto hidePanel = Shows(panel, false);
    auto& close = DialogButton(box, "CloseTeleportPanel", "X",
                               Place::At({1, 1}, {-10, -10}, {50, 50}), hidePanel);
    struct Dest {
        const char* name;
        const char* label;
        void (TeleportManager::*action)();
    };
    const Dest dests[] = {
        {"TombolTeleportCrane", "Derek (terdekat)", &TeleportManager::TombolTeleportCrane},
        {"TombolTeleportGarage", "Garasi", &TeleportManager::TombolTeleportGarage},
        {"TombolTeleportPOI", "Tempat menarik", &TeleportManager::TombolTeleportPOI},
        {"TombolteleportGasStation", "SPBU", &TeleportManager::TombolteleportGasStation},
        {"TombolTeleportTestTrack", "Sirkuit uji", &TeleportManager::TombolTeleportTestTrack},
        {"TombolTeleportRestArea1", "Rest area 1", &TeleportManager::TombolTeleportRestArea1},
        {"TombolTeleportRestArea2", "Rest area 2", &TeleportManager::TombolTeleportRestArea2}};
    for (int i = 0; i < 7; ++i) {
        const float x = (i % 2) * 320.0f - 160.0f, y = 100.0f - (i / 2) * 70.0f;
        DialogButton(box, dests[i].name, dests[i].label, Place::Center({300, 56}, {x, y - 20}),
                     [t, a = dests[i].action, hidePanel] {
                         hidePanel();
                         if (t) (t.Get()->*a)();
                     });
    }
    ThemedHeader(box.gameObject(), &teleport.strip, &teleport.title, nullptr, &close);

    const ShellDialog readyDialog =
        MakeShellDialog(c, "ReadyTeleportPannel", "Siap teleport", {560, 260});
    GameObject& ready = readyDialog.backdrop;
    Transform& rbox = readyDialog.box;
    Ui::MakeText(rbox, "Info", "Kendaraan dipindah ke tujuan dan berhenti.",
                 Place::At({0.5f, 1}, {0, -90}, {500, 40}), 22, TextAnchor::MiddleCenter);
    const auto hideReady = Shows(ready, false);
    auto& go = DialogButton(rbox, "TombolTeleport", "Teleport!",
                            Place::At({1, 0}, {-30, 30}, {220, 64}), [t, hideReady] {
                                if (t) t->TombolTeleport();
                                hideReady();
                            });
    auto& no = DialogButton(rbox, "CloseReadyTeleport", "Batal",
                            Place::At({0, 0}, {30, 30}, {220, 64}), hideReady);
    ThemedHeader(rbox.gameObject(), &readyDialog.strip, &readyDialog.title, &go, &no);
    tm.ReadyTeleportPannel = &ready;

    DialogButton(c, "TombolTeleportMenu", "Teleport", Place::At({0, 1}, {420, -15}, {150, 54}),
                 Shows(panel, true), ThemeRole::Navbar);

    auto& fade = Ui::MakeImage(c, "TeleportFade", Place::Fill(), nullptr, Color{0, 0, 0, 0});
    fade.raycastTarget = false;
    tm.imageFade = &fade;

    auto& nav = AddKeyboardNavigation(c.gameObject());
    nav.dialogs = {Ref<GameObject>(panel), Ref<GameObject>(ready)};
    nav.onlyInDialogs = true;
    nav.openers.push_back({"T", &panel});
    return nav;
}

// The settings in the drive: a dialog ("P") leading to the same graphics and sound
// dialogs as the menu's, which load, apply and save as they do there.
void BuildSettings(Transform& c, KeyboardNavigation& nav) {
    const ShellDialog menu = MakeShellDialog(c, "gameMenuPanel", "Pengaturan", {460, 360});
    auto& close =
        DialogButton(menu.box, "ClosegameMenuPanel", "X", Place::At({1, 1}, {-10, -10}, {50, 50}),
                     Shows(menu.backdrop, false));
    ThemedHeader(menu.box.gameObject(), &menu.strip, &menu.title, nullptr, &close);
    DialogButton(c, "TombolPengaturan", "Pengaturan", Place::At({1, 1}, {-30, -312}, {170, 54}),
                 Shows(menu.backdrop, true), ThemeRole::Navbar);
    nav.openers.push_back({"P", &menu.backdrop});
    nav.dialogs.emplace_back(menu.backdrop);

    auto& host = GameObject::Create("SettingsMenu", &c);
    const struct {
        const char *name, *title, *opener, *label;
        Vec2 size;
        Button& (*build)(Transform&, GameObject&);
    } dialogs[] = {
        {"settingPanel", "Grafis", "TombolSetting", "Grafis", {820, 600}, BuildGraphicsSettings},
        {"soundPanel", "Suara", "TombolSound", "Suara", {820, 360}, BuildAudioSettings}};
    for (int i = 0; i < 2; ++i) {
        const auto& d = dialogs[i];
        const ShellDialog dialog = MakeShellDialog(c, d.name, d.title, d.size);
        auto& x =
            DialogButton(dialog.box, std::string("Close") + d.name, "X",
                         Place::At({1, 1}, {-10, -10}, {50, 50}), Shows(dialog.backdrop, false));
        Button& save = d.build(dialog.box, host);
        ThemedHeader(dialog.box.gameObject(), &dialog.strip, &dialog.title, &save, &x);
        // The menu's box steps aside while its dialog is open, so it does not show
        // through, and comes back however the dialog closes (X or Escape).
        auto menuShown = Shows(menu.box.gameObject(), true);
        auto dialogShown = Shows(dialog.backdrop, true);
        auto menuHidden = Shows(menu.box.gameObject(), false);
        DialogButton(menu.box, d.opener, d.label, Place::Center({300, 64}, {0, 50 - i * 84.0f}),
                     [dialogShown, menuHidden] {
                         dialogShown();
                         menuHidden();
                     });
        dialog.backdrop.AddComponent<OnGameobjectDisabled>().OnDisabledEvent = menuShown;
        nav.dialogs.emplace_back(dialog.backdrop);
    }
    DialogButton(menu.box, "TombolLanjut", "Lanjut", Place::Center({300, 64}, {0, -118}),
                 Shows(menu.backdrop, false));
}

void BuildMinimap(Transform& c, GameObject* destinations, Scene& scene) {
    auto texture = std::make_shared<RenderTexture>(256, 256);
    auto& camObject = scene.CreateObject("CameraMinimap");
    auto& cam = camObject.AddComponent<Camera>();
    cam.orthographic = true;
    cam.cullingMask &= ~(1u << kDetailLayer);
    // The picture's half height matches the markers' range at the map's rim.
    const float markerSize = 14.0f, radius = kMapSize * 0.5f;
    cam.orthographicSize = kRadarMetres * radius / (radius - markerSize / 2);
    cam.nearClipPlane = 1.0f;
    cam.farClipPlane = 200.0f;
    cam.depth = -10;
    cam.targetTexture = texture;
    cam.backgroundColor = {0.2f, 0.24f, 0.2f, 1};
    auto& follow = camObject.AddComponent<CameraMinimap>();
    follow.offset = {0.0f, 120.0f, 0.0f};  // centred on the player, high above the roofs

    auto& root = Ui::MakeRect(c, "Minimap", Place::At({1, 1}, {-450, -12}, {kMapSize, kMapSize}));
    root.gameObject().AddComponent<CanvasGroup>();
    auto& viewRect = Ui::MakeRect(root.transform(), "MapView", Place::Fill(3));
    auto& view = viewRect.gameObject().AddComponent<RoundRawImage>();
    view.texture = texture;
    view.raycastTarget = false;
    auto& frame = Ui::MakeImage(root.transform(), "MapFrame", Place::Fill(),
                                Sprites::Ring(256, 0.04f), Ui::DefaultTheme().button);
    frame.raycastTarget = false;

    auto& mapRect = Ui::MakeRect(root.transform(), "MinimapManager", Place::Fill());
    auto& inner = Ui::MakeRect(mapRect.transform(), "InnerMap", Place::Fill());
    inner.gameObject().AddComponent<InnerMap>();
    auto& group = Ui::MakeRect(mapRect.transform(), "MarkerGroup", Place::Fill());
    group.gameObject().AddComponent<MarkerGroup>();
    auto& north =
        Ui::MakeRect(mapRect.transform(), "NorthIcon", Place::At({0.5f, 1}, {0, -2}, {26, 26}));
    auto& northImage =
        Ui::MakeText(north.transform(), "N", "U", Place::Fill(), 20, TextAnchor::MiddleCenter);
    northImage.raycastTarget = false;
    north.gameObject().AddComponent<NorthIcon>().imageRectTransform = &northImage.rectTransform();
    auto& arrow = Ui::MakeImage(mapRect.transform(), "MapArrow", Place::Center({20, 20}),
                                Dot({1, 1, 1, 1}, 32, true), Ui::DefaultTheme().accent);
    arrow.raycastTarget = false;
    arrow.gameObject().AddComponent<MapArrow>();
    auto& mm = mapRect.gameObject().AddComponent<MinimapManager>();
    mm.radarDistance = kRadarMetres;

    // The six destinations show on the map.
    if (!destinations) return;
    const SpriteHandle dot = Dot({1, 1, 1, 1}, 32);
    for (Transform* d : destinations->transform().Children()) {
        auto& marker = GameObject::Create("MapMarker", d).AddComponent<MapMarker>();
        marker.markerSprite = dot;
        marker.markerColor = Ui::DefaultTheme().button;
        marker.markerSize = markerSize;
    }
}
}  // namespace

KeyboardNavigation& BuildPlayShell(Scene& scene, GameObject* destinations) {
    BeginTheme();
    auto& canvas = Ui::MakeCanvas("CanvasShell", 10);
    BuildMinimap(canvas.transform(), destinations, scene);
    auto& nav = BuildTeleport(canvas.transform(), destinations, scene);
    BuildSettings(canvas.transform(), nav);
    EndTheme();
    return nav;
}

}  // namespace kemudi::content
