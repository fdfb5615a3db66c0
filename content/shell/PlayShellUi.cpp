// The drive's shell screens: the teleport dialog with its confirmation and fade, and the
// round minimap with its own top-down camera.
#include <memory>

#include "content/shell/ShellUi.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiBuilder.h"
#include "game/settings/SoundManager.h"
#include "game/shell/CameraMinimap.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/MapMarker.h"
#include "game/shell/MinimapManager.h"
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

void BuildTeleport(Transform& c, GameObject* destinations, Scene& scene) {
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

    auto& panel = Ui::MakePanel(c, "TeleportPanel", Place::Fill(), Ui::DefaultTheme().shade);
    auto& box = Ui::MakePanel(panel.transform(), "Box", Place::Center({700, 460}));
    auto& strip =
        Ui::MakeImage(box.transform(), "HeaderImage", Place::TopBar(70), Sprites::White());
    strip.raycastTarget = false;
    auto& title =
        Ui::MakeText(box.transform(), "Header", "Teleport",
                     Place::At({0.5f, 1}, {0, -10}, {600, 50}), 30, TextAnchor::MiddleCenter);
    Ref<GameObject> panelRef(panel.gameObject());
    auto hidePanel = [panelRef] {
        if (panelRef) panelRef->SetActive(false);
    };
    auto& close = DialogButton(box.transform(), "CloseTeleportPanel", "X",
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
        DialogButton(box.transform(), dests[i].name, dests[i].label,
                     Place::Center({300, 56}, {x, y - 20}), [t, a = dests[i].action, hidePanel] {
                         hidePanel();
                         if (t) (t.Get()->*a)();
                     });
    }
    ThemedHeader(box.gameObject(), &strip, &title, nullptr, &close);
    panel.gameObject().SetActive(false);

    auto& ready =
        Ui::MakePanel(c, "ReadyTeleportPannel", Place::Fill(), Ui::DefaultTheme().shade);
    auto& rbox = Ui::MakePanel(ready.transform(), "Box", Place::Center({560, 260}));
    auto& rstrip =
        Ui::MakeImage(rbox.transform(), "HeaderImage", Place::TopBar(70), Sprites::White());
    rstrip.raycastTarget = false;
    auto& rtitle =
        Ui::MakeText(rbox.transform(), "Header", "Siap teleport",
                     Place::At({0.5f, 1}, {0, -10}, {500, 50}), 30, TextAnchor::MiddleCenter);
    Ui::MakeText(rbox.transform(), "Info", "Kendaraan dipindah ke tujuan dan berhenti.",
                 Place::At({0.5f, 1}, {0, -90}, {500, 40}), 22, TextAnchor::MiddleCenter);
    Ref<GameObject> readyRef(ready.gameObject());
    auto hideReady = [readyRef] {
        if (readyRef) readyRef->SetActive(false);
    };
    auto& go = DialogButton(rbox.transform(), "TombolTeleport", "Teleport!",
                            Place::At({1, 0}, {-30, 30}, {220, 64}), [t, hideReady] {
                                if (t) t->TombolTeleport();
                                hideReady();
                            });
    auto& no = DialogButton(rbox.transform(), "CloseReadyTeleport", "Batal",
                            Place::At({0, 0}, {30, 30}, {220, 64}), hideReady);
    ThemedHeader(rbox.gameObject(), &rstrip, &rtitle, &go, &no);
    ready.gameObject().SetActive(false);
    tm.ReadyTeleportPannel = &ready.gameObject();

    DialogButton(
        c, "TombolTeleportMenu", "Teleport", Place::At({0, 1}, {420, -15}, {150, 54}),
        [panelRef] {
            if (panelRef) panelRef->SetActive(true);
        },
        ThemeRole::Navbar);

    auto& fade = Ui::MakeImage(c, "TeleportFade", Place::Fill(), nullptr, Color{0, 0, 0, 0});
    fade.raycastTarget = false;
    tm.imageFade = &fade;

    auto& nav = AddKeyboardNavigation(c.gameObject());
    nav.dialogs = {Ref<GameObject>(panel.gameObject()), Ref<GameObject>(ready.gameObject())};
    nav.onlyInDialogs = true;
    nav.openKey = "T";
    nav.openDialog = &panel.gameObject();
}

void BuildMinimap(Transform& c, GameObject* destinations, Scene& scene) {
    auto texture = std::make_shared<RenderTexture>(256, 256);
    auto& camObject = scene.CreateObject("CameraMinimap");
    auto& cam = camObject.AddComponent<Camera>();
    cam.orthographic = true;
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

void BuildPlayShell(Scene& scene, GameObject* destinations) {
    BeginTheme();
    auto& canvas = Ui::MakeCanvas("CanvasShell", 10);
    BuildMinimap(canvas.transform(), destinations, scene);
    BuildTeleport(canvas.transform(), destinations, scene);
    EndTheme();
}

}  // namespace kemudi::content
