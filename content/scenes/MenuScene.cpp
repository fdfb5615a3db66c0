// The start screen: the showroom, the main menu's panels, and the way into the drive.
// Each part of the screen has its own builder below; a screen of another subsystem
// (garage, character, lobby) hooks in with one call in BuildMenuScene.
#include "content/characters/CharacterPanels.h"
#include "content/customization/GarageUi.h"
#include "content/kit/Kit.h"
#include "content/scenes/Scenes.h"
#include "content/ads/AdsUi.h"
#include "content/services/ServicesUi.h"
#include "content/shell/ShellUi.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "content/generate/Sounds.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "game/driving/GamepadDriving.h"
#include "game/settings/SoundManager.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/LoadingManager.h"
#include "game/routes/RouteChoice.h"
#include "game/shell/MenuManager.h"
#include "game/shell/OnGameobjectDisabled.h"
#include "game/shell/UIThemeManager.h"

namespace kemudi::content {

namespace {
using Ui::Place;

// The one build of the game: advertisements run (the ads' side decides what they show).
constexpr bool kSetupAds = false;

const char* const kVehicleNames[] = {"Van", "Bus Kota", "Bus Antar Kota"};

// What the builders share: the menu component and the panels they fill.
struct MenuUi {
    // The references are bound once at the start; the panel pointers stay null until their builder
    // has run, so a builder that uses *m.home or *m.scenes must come after the one that sets it.
    Scene& scene;
    MenuManager& menu;
    Transform& canvas;
    Transform* home = nullptr;
    Transform* character = nullptr;
    Transform* garage = nullptr;
    Transform* scenes = nullptr;
    Transform* setting = nullptr;
    Transform* sound = nullptr;
    Transform* control = nullptr;
};

// A button calling a menu handler; named after the handler, so scripts press it by name.
Button& MenuButton(MenuUi& m, Transform& parent, std::string name, std::string label,
                   const Place& place, void (MenuManager::*handler)(),
                   ThemeRole role = ThemeRole::Main) {
    // The handler is a member function pointer called through a Ref, so a click after the menu is
    // gone does nothing.
    Ref<MenuManager> menu(m.menu);
    return Themed(Ui::MakeButton(parent, std::move(name), std::move(label), place,
                                 [menu, handler] {
                                     if (menu) (menu.Get()->*handler)();
                                 }),
                  role);
}

// A panel filling the canvas, hidden unless `shown`.
Transform& MenuPanel(MenuUi& m, std::string name, bool shown, Ref<GameObject>& field) {
    // The builder gets the transform to fill, while the object itself is written into the caller's
    // field, through which the panel can be switched later.
    auto& rect = Ui::MakeRect(m.canvas, std::move(name), Place::Fill());
    rect.gameObject().SetActive(shown);
    field = &rect.gameObject();
    return rect.transform();
}

// A dialog over the menu: a dimmed backdrop, a box with a title and a close button.
Transform& MenuDialog(MenuUi& m, std::string name, std::string title, Ref<GameObject>& field,
                      Vec2 size = {760, 520}) {
    // name is copied here, not moved, because the close button's name is built from it further
    // down: controlPanel gives ClosecontrolPanel.
    auto& backdrop = Ui::MakePanel(m.canvas, name, Place::Fill(), Ui::DefaultTheme().shade);
    backdrop.gameObject().SetActive(false);
    field = &backdrop.gameObject();
    auto& box = Ui::MakePanel(backdrop.transform(), "Box", Place::Center(size));
    auto& strip =
        Ui::MakeImage(box.transform(), "HeaderImage", Place::TopBar(70), Sprites::White());
    strip.raycastTarget = false;
    auto& text = Ui::MakeText(box.transform(), "Header", std::move(title),
                              Place::At({0.5f, 1}, {0, -10}, {size.x - 40, 50}), 32,
                              TextAnchor::MiddleCenter);
    Ref<GameObject> self(backdrop.gameObject());
    auto& close = Ui::MakeButton(box.transform(), "Close" + name, "X",
                                 Place::At({1, 1}, {-10, -10}, {50, 50}), [self] {
                                     SoundManager::playClick();
                                     if (self) self->SetActive(false);
                                 });
    // The dialog's "yes" is its own save button, set by the builder that adds one.
    ThemedHeader(box.gameObject(), &strip, &text, nullptr, &close);
    // The box is returned for filling, while the field holds the backdrop, so deactivating the
    // field's object hides both.
    return box.transform();
}

void BuildStage(MenuUi& m) {
    auto& floor = m.scene.CreateObject("Showroom Floor");
    AddMesh(floor, BoxMesh({30, 0.2f, 30}), Mat("Showroom Floor", {0.3f, 0.32f, 0.36f, 1}));
    // Lowered by half of its 0.2 thickness, which puts the top of the floor at y = 0.
    floor.transform().SetPosition({0, -0.1f, 0});
    AddBoxCollider(floor, {30, 0.2f, 30});

    auto& sun = m.scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({45, -30, 0});
    sun.AddComponent<Light>();
    auto& camObject = m.scene.CreateObject("MainCamera");
    camObject.tag = "MainCamera";
    camObject.transform().SetPosition({0, 4.5f, -15});
    camObject.transform().LookAt({0, 1.5f, 0});
    auto& cam = camObject.AddComponent<Camera>();
    cam.fieldOfView = 50;
    camObject.AddComponent<AudioListener>();

    auto& spawn = m.scene.CreateObject("SpawnPoint");
    spawn.transform().SetEulerAngles({0, 150, 0});
    m.menu.SpawnPoint = &spawn;
}

void BuildSounds(MenuUi& m) {
    auto& sounds = m.scene.CreateObject("SoundManager");
    // A single looping source carries the music at 0.3 volume; the manager receives it along with
    // both clips.
    auto& music = sounds.AddComponent<AudioSource>();
    music.loop = true;
    music.volume = 0.3f;
    auto& sm = sounds.AddComponent<SoundManager>();
    sm.audioSource = &music;
    sm.musicClip = MusicClip();
    sm.clickClip = ClickClip();
}

// Showroom paging, the unlock, and the side bar into the other panels.
void BuildHomePanel(MenuUi& m) {
    Transform& h = *(m.home = &MenuPanel(m, "homePanel", true, m.menu.homePanel));
    Ui::MakeText(h, "Title", "KEMUDI", Place::At({0, 1}, {40, -30}, {500, 80}), 64,
                 TextAnchor::MiddleLeft);
    Ui::MakeText(h, "Subtitle", "Simulator bus dan van", Place::At({0, 1}, {44, -100}, {500, 40}),
                 26);

    Ui::MakePanel(h, "CarNameBacking",
                  Place::At({0.5f, 0}, {0, 170}, {420, 50}));  // readable on a white bus
    auto& name = Ui::MakeText(h, "CarName", "", Place::At({0.5f, 0}, {0, 170}, {420, 50}), 34,
                              TextAnchor::MiddleCenter);
    auto& number = Ui::MakeText(h, "CarNumber", "", Place::At({0.5f, 0}, {0, 130}, {120, 30}), 20,
                                TextAnchor::MiddleCenter);
    m.menu.CarNumber = &number;
    Ref<Text> nameRef(name);
    m.menu.onVehicleShown = [nameRef](int id) {
        if (nameRef && id >= 0 && id < int(std::size(kVehicleNames)))
            nameRef->text = kVehicleNames[id];
    };
    m.menu.PrefButton =
        &MenuButton(m, h, "PrefButton", "<", Place::At({0.5f, 0}, {-280, 150}, {80, 64}),
                    &MenuManager::PrevCar, ThemeRole::Arrow)
             .gameObject();
    m.menu.NextButton =
        &MenuButton(m, h, "NextButton", ">", Place::At({0.5f, 0}, {280, 150}, {80, 64}),
                    &MenuManager::NextCar, ThemeRole::Arrow)
             .gameObject();
    // Main goes straight to offline or online; Pilih opens the garage on the way.
    m.menu.SelectButton =
        &Ui::MakeRect(h, "OwnedButtons", Place::At({0.5f, 0}, {0, 50}, {640, 76})).gameObject();
    Transform& owned = m.menu.SelectButton->transform();
    MenuButton(m, owned, "TombolMain", "Main", Place::At({0.5f, 0.5f}, {-165, 0}, {300, 76}),
               &MenuManager::TombolMain);
    MenuButton(m, owned, "SelectButton", "Pilih", Place::At({0.5f, 0.5f}, {165, 0}, {300, 76}),
               &MenuManager::SelectCar, ThemeRole::Sidebar);
    m.menu.BuyButton =
        &MenuButton(m, h, "BuyButton", "Buka (iklan)", Place::At({0.5f, 0}, {0, 50}, {300, 76}),
                    &MenuManager::TombolrewardedPlayer)
             .gameObject();

    const Place side = Place::At({1, 1}, {-30, -40}, {220, 58});
    auto sideAt = [&](int row) {
        Place p = side;
        p.position.y -= row * 70.0f;
        return p;
    };
    MenuButton(m, h, "TombolCharacter", "Karakter", sideAt(0), &MenuManager::TombolCharacter,
               ThemeRole::Sidebar);
    MenuButton(m, h, "TombolControl", "Kemudi", sideAt(1), &MenuManager::TombolControl,
               ThemeRole::Sidebar);
    MenuButton(m, h, "TombolSetting", "Grafis", sideAt(2), &MenuManager::TombolSetting,
               ThemeRole::Sidebar);
    MenuButton(m, h, "TombolSound", "Suara", sideAt(3), &MenuManager::TombolSound,
               ThemeRole::Sidebar);
    MenuButton(m, h, "TombolMore", "Game lain", sideAt(4), &MenuManager::TombolMore,
               ThemeRole::Sidebar);
}

// The character choice; the character menu fills the panel.
void BuildCharacterPanel(MenuUi& m) {
    Transform& p = *(m.character = &MenuPanel(m, "characterPanel", false, m.menu.characterPanel));
    Ui::MakeText(p, "Header", "Karakter", Place::At({0, 1}, {40, -30}, {500, 60}), 44);
    MenuButton(m, p, "TombolHome", "Kembali", Place::At({0, 0}, {30, 30}, {200, 64}),
               &MenuManager::TombolHome);
    AddCharacterMenu(p, m.menu);
}

// The garage of the selected vehicle; the customization screens fill the panel. Its
// "next" leads to the choice of offline or online.
void BuildGaragePanel(MenuUi& m) {
    Transform& g = *(m.garage = &MenuPanel(m, "garagePanel", false, m.menu.garagePanel));
    Ui::MakeText(g, "Header", "Garasi", Place::At({0, 1}, {40, -30}, {500, 60}), 44);
    MenuButton(m, g, "TombolHome", "Kembali", Place::At({0, 0}, {30, 30}, {200, 64}),
               &MenuManager::TombolHome);
    MenuButton(m, g, "TombolScene", "Lanjut", Place::At({1, 0}, {-30, 30}, {240, 76}),
               &MenuManager::TombolScene);
    // Created without a parent, so it does not follow the garage panel's active state; it has to
    // be switched separately through ModButton.
    auto& mods = GameObject::Create("ModButton");  // world-space buttons at the shown vehicle
    mods.SetActive(false);
    m.menu.ModButton = &mods;
}

// Offline or online.
void BuildScenePanel(MenuUi& m) {
    Transform& s = *(m.scenes = &MenuPanel(m, "scenePanel", false, m.menu.scenePanel));
    Ui::MakeText(s, "Header", "Mode permainan", Place::At({0, 1}, {40, -30}, {600, 60}), 44);
    MenuButton(m, s, "TombolPlay", "Offline", Place::Center({320, 110}, {-190, 0}),
               &MenuManager::TombolPlay);
    // Which route the offline drive follows (free roam unless chosen).
    auto& choice = s.gameObject().AddComponent<RouteChoice>();
    Ref<RouteChoice> choiceRef(choice);
    auto& rute = Themed(Ui::MakeButton(s, "TombolRute", "Rute: Bebas",
                                       Place::Center({320, 64}, {-190, -100}),
                                       [choiceRef] {
                                           if (choiceRef) choiceRef->TombolRute();
                                       }),
                        ThemeRole::Main);
    choice.label = rute.GetComponentInChildren<Text>(true);
    MenuButton(m, s, "TombolBackToGarage", "Kembali", Place::At({0, 0}, {30, 30}, {200, 64}),
               &MenuManager::TombolBackToGarage);
}

// The way online; the lobby takes over from the button.
void BuildOnlineEntry(MenuUi& m) {
    // Sits on the scene panel, so BuildScenePanel must have set m.scenes before this runs.
    MenuButton(m, *m.scenes, "TombolPlayMultiplayer", "Online", Place::Center({320, 110}, {190, 0}),
               &MenuManager::TombolPlayMultiplayer);
}

void BuildControlPanel(MenuUi& m) {
    Transform& box =
        *(m.control = &MenuDialog(m, "controlPanel", "Kemudi", m.menu.controlPanel, {700, 300}));
    const char* labels[] = {"Setir", "Panah", "Miring"};
    void (MenuManager::*handlers[])() = {&MenuManager::KontrolSteer, &MenuManager::KontrolArrow,
                                         &MenuManager::KontrolTilt};
    const char* names[] = {"KontrolSteer", "KontrolArrow", "KontrolTilt"};
    const char* stored[] = {"Steer", "Arrow", "Tilt"};
    // Which one is in force, so the choice shows.
    auto& chosen = Ui::MakeText(box, "ControllerLabel", "", Place::Center({660, 40}, {0, 60}), 22,
                                TextAnchor::MiddleCenter);
    Ref<Text> chosenRef(chosen);
    auto show = [chosenRef, labels, stored] {
        const std::string c = prefs::Controller.Get();
        for (int i = 0; i < 3; ++i)
            if (chosenRef && c == stored[i]) chosenRef->text = std::string("Dipakai: ") + labels[i];
    };
    show();
    for (int i = 0; i < 3; ++i)
        MenuButton(m, box, names[i], labels[i], Place::Center({190, 90}, {(i - 1) * 210.0f, -30}),
                   handlers[i])
            .onClick.AddListener(show);
    if (!Input::State().AccelerometerAvailable())
        Ui::MakeText(box, "TiltNote",
                     "Miring perlu sensor kemiringan; di sini kemudi lewat keyboard",
                     Place::Center({660, 40}, {0, -110}), 20, TextAnchor::MiddleCenter);
}

void BuildSettingPanels(MenuUi& m) {
    m.setting = &MenuDialog(m, "settingPanel", "Pengaturan", m.menu.settingPanel, {820, 600});
    // One host serves both dialogs. It hangs on the canvas and not inside a dialog, so closing
    // either one does not deactivate it.
    auto& host = GameObject::Create("SettingsMenu", &m.canvas);
    // MenuDialog gave the header no yes button; the button returned by the settings builder takes
    // that part. The box must already carry its UIHeader at this point.
    m.setting->gameObject().GetComponent<UIHeader>()->buttonYes =
        &BuildGraphicsSettings(*m.setting, host);
    m.sound = &MenuDialog(m, "soundPanel", "Suara", m.menu.soundPanel, {820, 360});
    m.sound->gameObject().GetComponent<UIHeader>()->buttonYes = &BuildAudioSettings(*m.sound, host);
}

void BuildLinks(MenuUi& m) {
    auto& links = Ui::MakeRect(*m.home, "Links", Place::At({0, 1}, {40, -150}, {660, 40}));
    auto& link = links.gameObject().AddComponent<Link>();
    Ref<Link> l(link);
    const char* names[] = {"Instagram", "Tiktok", "Youtube", "Web", "Rate"};
    void (Link::*actions[])() = {&Link::Instagram, &Link::Tiktok, &Link::Youtube, &Link::Web,
                                 &Link::Rate};
    // The buttons are 132 apart and 124 wide, so the fifth ends at 4 * 132 + 124 = 652 of the
    // row's 660. The closure copies the member pointer into a, since the local array is gone by
    // the time of a click.
    for (int i = 0; i < 5; ++i) {
        auto& b =
            Ui::MakeButton(links.transform(), names[i], names[i],
                           Place::At({0, 0.5f}, {i * 132.0f, 0}, {124, 38}), [l, a = actions[i]] {
                               if (l) (l.Get()->*a)();
                           });
        Themed(b, ThemeRole::Navbar);
    }
}
// Tab, arrows, Return and Escape work the menu as the mouse does.
void BuildKeyboard(MenuUi& m) {
    auto& nav = AddKeyboardNavigation(m.canvas.gameObject());
    // Pairs each dialog's reference in the menu with the name of the home button that opens it.
    // These are the names given to MenuButton in BuildHomePanel, so renaming a button there breaks
    // the lookup here.
    const std::pair<Ref<GameObject>*, const char*> dialogs[] = {
        {&m.menu.settingPanel, "TombolSetting"},
        {&m.menu.soundPanel, "TombolSound"},
        {&m.menu.controlPanel, "TombolControl"}};
    for (auto [dialog, opener] : dialogs) {
        // Added before the checks below, so nav knows a dialog even when no opener is found; only
        // the return of the selection is then lost.
        nav.dialogs.push_back(*dialog);
        // A closed dialog hands the selection back to the button that opened it.
        Transform* button = m.home->Find(opener);
        if (!*dialog || !button) continue;
        Ref<GameObject> back(button->gameObject());
        (*dialog)->AddComponent<OnGameobjectDisabled>().OnDisabledEvent = [back] {
            if (back) EventSystem::Current().SetSelectedGameObject(back.Get());
        };
    }
    Ref<MenuManager> menu(m.menu);
    // The result tells the caller whether the request was used. An active scene panel is tested
    // first and leads to the garage; the garage and character panels lead home. If none of them is
    // active, false is returned and nothing changes.
    nav.onBack = [menu] {
        if (!menu) return false;
        if (menu->scenePanel && menu->scenePanel->ActiveSelf())
            menu->TombolBackToGarage();
        else if ((menu->garagePanel && menu->garagePanel->ActiveSelf()) ||
                 (menu->characterPanel && menu->characterPanel->ActiveSelf()))
            menu->TombolHome();
        else
            return false;
        return true;
    };
}
}  // namespace

// Everything is built between BeginTheme and EndTheme, since the builders read the default theme
// while making widgets. The shared m sets the order: home before links and account, garage before
// its customization screens, scene panel before the online entry, and the sound dialog before the
// consent and gamepad settings.
void BuildMenuScene(Scene& scene) {
    BeginTheme();
    auto& loading = BuildLoadingManager(kSetupAds);
    BuildAds(loading);
    BuildServicesManager();
    auto& menuObject = scene.CreateObject("MenuManager");
    auto& menu = menuObject.AddComponent<MenuManager>();
    menu.setupAds = kSetupAds;
    menu.vehicles = VehicleTemplateNames();
    auto& canvas = Ui::MakeCanvas("CanvasMenu");
    MenuUi m{scene, menu, canvas.transform()};

    BuildStage(m);
    BuildSounds(m);
    BuildHomePanel(m);
    BuildLinks(m);
    BuildCharacterPanel(m);
    BuildGaragePanel(m);
    BuildCustomizationGarage(scene, menu, *m.garage, m.canvas, kSetupAds);
    BuildScenePanel(m);
    BuildOnlineEntry(m);
    BuildControlPanel(m);
    BuildSettingPanels(m);
    BuildAccountUi(menu, m.canvas, *m.home);
    BuildConsentSetting(*m.sound);
    BuildGamepadSettings(m.canvas, *m.sound);
    GamepadDriving::UseMenuBindings();
    // Comes after the other builders because it needs the dialogs and the home buttons to be in
    // place.
    BuildKeyboard(m);
    EndTheme();
}

}  // namespace kemudi::content
