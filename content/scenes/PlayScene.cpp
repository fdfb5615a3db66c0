// The play scene: the world with its traffic, the spawner, the camera rig and the
// driving screen. The first object, GameType, switches the offline and online groups
// before anything inside them wakes.
#include "content/characters/CharacterPanels.h"
#include "content/equipment/EquipmentContent.h"
#include "content/generate/Sounds.h"
#include "content/generate/UiArt.h"
#include "content/kit/Kit.h"
#include "content/online/OnlineScreens.h"
#include "content/routes/RouteContent.h"
#include "content/scenes/Scenes.h"
#include "content/shell/ShellUi.h"
#include "content/scenes/SpeedGauge.h"
#include "content/traffic/TrafficLayout.h"
#include "content/assembly/VehicleTemplates.h"
#include "content/world/Rain.h"
#include "content/world/WorldBuilder.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/CameraRotate.h"
#include "game/play/ButtonManager.h"
#include "game/driving/ButtonScaleOnClick.h"
#include "game/driving/ControllerManager.h"
#include "game/input/GameInput.h"
#include "game/play/GameManager.h"
#include "game/driving/GameType.h"
#include "game/driving/GamepadDriving.h"
#include "game/driving/KeyboardDriving.h"
#include "game/driving/SceneSetup.h"
#include "game/traffic/TrafficDensity.h"
#include "game/traffic/TrafficPath.h"
#include "game/input/Setir.h"
#include "game/driving/SpeedoMeter.h"
#include "game/driving/Transmission.h"
#include "game/driving/VehicleRecovery.h"
#include "game/equipment/DoorController.h"
#include "game/play/OnlineManager.h"
#include "game/routes/RouteManager.h"
#include "game/settings/SoundManager.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/EscapeToMenu.h"
#include "game/traffic/Tile.h"
#include "game/weather/DayCycle.h"

namespace kemudi::content {

namespace {
using Ui::Place;

// Holds a GameInput target while pressed: pedals and arrow buttons.
void HoldButton(Image& image, std::function<void(float)> set, float pressed) {
    // The setter is copied into both listeners, so the two stay in step: pressing TombolKiri calls
    // VehicleSteer(-1) once, and letting go calls it with 0. Nothing is sent in between, so the
    // value has to stay in GameInput while the finger rests. The EventTrigger added here is also
    // the one BuildDrivingPanel later fetches from the pedals to add a second listener, so a pedal
    // must pass through this function first.
    auto& trigger = image.gameObject().AddComponent<EventTrigger>();
    trigger.AddListener(EventTriggerType::PointerDown,
                        [set, pressed](PointerEventData&) { set(pressed); });
    trigger.AddListener(EventTriggerType::PointerUp, [set](PointerEventData&) { set(0.0f); });
    image.gameObject().AddComponent<ButtonScaleOnClick>();
}

// Builds the button and hands it to Themed in the Main role. The returned reference lets the
// caller hide the button or fetch its Image, as the gear and handbrake buttons do.
Button& SmallButton(Transform& parent, const char* name, const char* label, const Place& place,
                    std::function<void()> onClick) {
    return Themed(Ui::MakeButton(parent, name, label, place, std::move(onClick)), ThemeRole::Main);
}

struct DrivingPanel {
    GameObject* panel = nullptr;
    SpeedoMeter* speedo = nullptr;
    Transmission* transmission = nullptr;
    Text* cameraLabel = nullptr;
    GameObject* cameraLooks = nullptr;
    DoorController* doors = nullptr;
};

// The driving controls on a canvas ("PanelKontrol", built inactive: the spawner shows it
// once the vehicle exists). The panel carries its own transmission, gauges, doors and
// steering choice, so the offline and the online canvas each work on their own.
DrivingPanel BuildDrivingPanel(Transform& canvas, CameraController& rig, CameraRotate& rotate,
                               std::function<void()> onMenu, std::function<void()> onHide) {
    DrivingPanel s;
    const Ui::Theme& th = Ui::DefaultTheme();
    auto& panel = Ui::MakeRect(canvas, "PanelKontrol", Place::Fill());
    panel.gameObject().AddComponent<CanvasGroup>();
    s.panel = &panel.gameObject();
    Transform& p = panel.transform();
    auto& tx = panel.gameObject().AddComponent<Transmission>();
    auto& speedo = panel.gameObject().AddComponent<SpeedoMeter>();
    auto& doors = panel.gameObject().AddComponent<DoorController>();
    auto& cm = panel.gameObject().AddComponent<ControllerManager>();
    s.speedo = &speedo;
    s.transmission = &tx;
    s.doors = &doors;

    // Steering wheel, bottom left.
    auto& wheelGroup = Ui::MakeRect(p, "SteeringWheel", Place::At({0, 0}, {30, 30}, {260, 260}));
    auto& wheel = Ui::MakeImage(wheelGroup.transform(), "Setir", Place::Fill(),
                                SteeringWheelSprite(), th.icon);
    wheel.gameObject().AddComponent<EventTrigger>();
    wheel.gameObject().AddComponent<CanvasGroup>();
    auto& setir = wheelGroup.gameObject().AddComponent<Setir>();
    setir.setir = &wheel;
    cm.SteeringWheel = &wheelGroup.gameObject();

    // Arrow buttons (the "Arrow" controller), in the wheel's place.
    auto& arrows = Ui::MakeRect(p, "Arrows", Place::At({0, 0}, {30, 40}, {300, 140}));
    HoldButton(Ui::MakeImage(arrows.transform(), "TombolKiri",
                             Place::At({0, 0.5f}, {0, 0}, {130, 130}), ArrowSprite(false), th.icon),
               GameInput::VehicleSteer, -1.0f);
    HoldButton(Ui::MakeImage(arrows.transform(), "TombolKanan",
                             Place::At({1, 0.5f}, {0, 0}, {130, 130}), ArrowSprite(true), th.icon),
               GameInput::VehicleSteer, 1.0f);
    arrows.gameObject().SetActive(false);
    cm.Arrows = &arrows.gameObject();

    // Pedals, bottom right: gas (forward or, with R selected, backward) and brake.
    auto& pedals = Ui::MakeRect(p, "Pedals", Place::At({1, 0}, {-30, 30}, {300, 200}));
    auto& gas = Ui::MakeImage(pedals.transform(), "Gas", Place::At({1, 0}, {0, 0}, {110, 190}),
                              PedalSprite(false), th.icon);
    HoldButton(gas, GameInput::VehicleAccel, 1.0f);
    auto& reverse =
        Ui::MakeImage(pedals.transform(), "GasMundur", Place::At({1, 0}, {0, 0}, {110, 190}),
                      PedalSprite(false), th.accent);
    HoldButton(reverse, GameInput::VehicleAccel, -1.0f);
    reverse.gameObject().SetActive(false);
    auto& brake = Ui::MakeImage(pedals.transform(), "Rem", Place::At({0, 0}, {20, 0}, {150, 130}),
                                PedalSprite(true), th.icon);
    HoldButton(brake, GameInput::VehicleBrake, 1.0f);

    // Transmission selector and handbrake, above the pedals.
    auto& gear = Ui::MakeRect(p, "Transmission", Place::At({1, 0}, {-30, 240}, {300, 60}));
    auto& bR = SmallButton(gear.transform(), "buttonR", "R", Place::At({0, 0.5f}, {0, 0}, {70, 56}),
                           [&tx] { tx.buttonR(); });
    auto& bD = SmallButton(gear.transform(), "buttonD", "D",
                           Place::At({0, 0.5f}, {80, 0}, {70, 56}), [&tx] { tx.buttonD(); });
    auto& hOn = SmallButton(gear.transform(), "tombolHandbrakeOn", "P",
                            Place::At({1, 0.5f}, {0, 0}, {120, 56}), [&tx] {
                                tx.tombolHandbrakeOn();
                                GameInput::VehicleHandbrake(1.0f);
                            });
    auto& hOff = SmallButton(gear.transform(), "tombolHandbrakeOff", "P ON",
                             Place::At({1, 0.5f}, {0, 0}, {120, 56}), [&tx] {
                                 tx.tombolHandbrakeOff();
                                 GameInput::VehicleHandbrake(0.0f);
                             });
    hOff.gameObject().SetActive(false);
    // Pressing either accelerator with the handbrake set shows the warning.
    for (Image* pedal : {&gas, &reverse})
        pedal->GetComponent<EventTrigger>()->AddListener(
            EventTriggerType::PointerDown,
            [&tx](PointerEventData&) { tx.tombolWarningHandbrake(); });
    auto& warn = Ui::MakePanel(p, "warningBrake", Place::At({0.5f, 1}, {0, -215}, {400, 48}));
    Ui::MakeText(warn.transform(), "Text", "Rem tangan masih aktif!", Place::Fill(), 26,
                 TextAnchor::MiddleCenter, Color{1, 0.3f, 0.2f, 1});
    warn.gameObject().SetActive(false);
    tx.ButtonR = bR.GetComponent<Image>();
    tx.ButtonD = bD.GetComponent<Image>();
    tx.Accelerator = &gas.gameObject();
    tx.Reverse = &reverse.gameObject();
    tx.HandBrakeOn = &hOn.gameObject();
    tx.HandBrakeOff = &hOff.gameObject();
    tx.warningBrake = &warn.gameObject();

    // Speedometer, bottom centre.
    BuildSpeedGauge(p, Place::At({1, 0}, {-340, 20}, {200, 200}), speedo);

    // Top bar: menu, hide controls, camera, doors.
    auto& top = Ui::MakeRect(p, "TopBar", Place::TopBar(64, 10));
    // Outside the panel, so the way back to the menu stays while the player walks.
    SmallButton(canvas, "TombolMenu", "Menu", Place::At({0, 1}, {10, -15}, {110, 54}),
                std::move(onMenu));
    // Outside the panel, so it can bring a hidden panel back.
    SmallButton(canvas, "ButtonHideControl", "Sembunyi", Place::At({0, 1}, {130, -15}, {130, 54}),
                std::move(onHide));
    SmallButton(top.transform(), "NextCameraMode", "Kamera",
                Place::At({1, 0.5f}, {0, 0}, {130, 54}), [&rig] { rig.NextCameraMode(); });
    auto& labelBacking =
        Ui::MakePanel(top.transform(), "NoCamBacking", Place::At({1, 0.5f}, {-140, 0}, {150, 54}));
    auto& label = Ui::MakeText(labelBacking.transform(), "NoCam", "Ikuti", Place::Fill(), 22,
                               TextAnchor::MiddleCenter);
    s.cameraLabel = &label;
    // Straight to a view: the driver's seat, the chase view, the orbit.
    auto& views = Ui::MakeRect(p, "CameraButtons", Place::At({1, 1}, {-10, -80}, {400, 50}));
    SmallButton(views.transform(), "CameraSopir", "Sopir", Place::At({0, 0.5f}, {0, 0}, {125, 48}),
                [&rig] { rig.CameraSopir(); });
    SmallButton(views.transform(), "CameraFollow", "Luar",
                Place::At({0, 0.5f}, {135, 0}, {125, 48}), [&rig] { rig.CameraFollow(); });
    SmallButton(views.transform(), "CameraOrbit", "Putar",
                Place::At({0, 0.5f}, {270, 0}, {125, 48}), [&rig] { rig.CameraOrbit(); });
    // Cabin look buttons, shown in the driver's view: hold to look out of a side window.
    auto& looks = Ui::MakeRect(p, "CameraLooks", Place::Fill());
    auto look = [&](const char* name, bool right, Vec2 anchor, Vec2 offset) {
        auto& img = Ui::MakeImage(looks.transform(), name, Place::At(anchor, offset, {90, 90}),
                                  ArrowSprite(right), Ui::WithAlpha(th.icon, 0.6f));
        auto& trigger = img.gameObject().AddComponent<EventTrigger>();
        Ref<CameraRotate> r(rotate);
        trigger.AddListener(EventTriggerType::PointerDown, [r, right](PointerEventData&) {
            if (r) right ? r->KeKanan() : r->KeKiri();
        });
        trigger.AddListener(EventTriggerType::PointerUp, [r, right](PointerEventData&) {
            if (r) right ? r->NoKanan() : r->NoKiri();
        });
    };
    look("KeKiri", false, {0, 0.5f}, {200, 40});
    look("KeKanan", true, {1, 0.5f}, {-200, 40});
    looks.gameObject().SetActive(false);
    s.cameraLooks = &looks.gameObject();

    auto& doorBar = Ui::MakeRect(p, "Doors", Place::At({0, 0.5f}, {20, 80}, {170, 250}));
    SmallButton(doorBar.transform(), "BukaPintuKiri", "Pintu Kiri",
                Place::At({0, 1}, {0, 0}, {170, 54}), [&doors] { doors.BukaPintuKiri(); });
    SmallButton(doorBar.transform(), "BukaPintuKanan", "Pintu Kanan",
                Place::At({0, 1}, {0, -62}, {170, 54}), [&doors] { doors.BukaPintuKanan(); });
    SmallButton(doorBar.transform(), "BukaPintuAtas", "Mesin",
                Place::At({0, 1}, {0, -124}, {170, 54}), [&doors] { doors.BukaPintuAtas(); });
    SmallButton(doorBar.transform(), "BukaPintuBawah", "Bagasi",
                Place::At({0, 1}, {0, -186}, {170, 54}), [&doors] { doors.BukaPintuBawah(); });

    // Back on the wheels after a roll-over; shown only when the vehicle needs it.
    auto& recovery = panel.gameObject().AddComponent<VehicleRecovery>();
    auto& balik =
        SmallButton(p, "TombolBalik", "Tegakkan kendaraan (Backspace)",
                    Place::Center({420, 64}, {0, 40}), [&recovery] { recovery.TombolBalik(); });
    balik.gameObject().SetActive(false);
    recovery.tombolBalik = &balik.gameObject();

    panel.gameObject().SetActive(false);
    return s;
}

// Translates a road shape into the matching traffic tile shape. Whatever has no case of its own,
// dead ends included, becomes Straight, so a new RoadShape silently gets straight lanes until a
// case is added.
TileShape TrafficShape(RoadShape s) {
    switch (s) {
        case RoadShape::Turn: return TileShape::Turn;
        case RoadShape::TJunction: return TileShape::T;
        case RoadShape::Crossing: return TileShape::Cross;
        default: return TileShape::Straight;
    }
}
}  // namespace

// One shared object, created on the first call and returned by reference, so callers change it in
// place. BuildPlayScene reads the traffic flag while it builds the world, so the flag must be set
// before that call; a later change affects only the next build.
PlaySceneOptions& PlayOptions() {
    static PlaySceneOptions options;
    return options;
}

void BuildPlayScene(Scene& scene) {
    // First: the game type switch, so the groups are set before they wake.
    auto& gameTypeObject = scene.CreateObject("GameType");
    auto& gameType = gameTypeObject.AddComponent<GameType>();
    BeginTheme();

    // The world, with the traffic lanes on every road tile.
    WorldOptions wo;
    TrafficPath::maxCars = PlayOptions().cars >= 0 ? PlayOptions().cars
                                                   : TrafficDensity::Cars(TrafficDensity::Stored());
    if (PlayOptions().traffic)
        wo.onRoadTile = [](GameObject& tile, const TilePlacement& p) {
            TileTrafficOptions t;
            t.deadEnd = p.shape == RoadShape::DeadEnd;
            BuildTileTraffic(tile, TrafficShape(p.shape), t);
        };
    WorldObjects world = BuildWorld(scene, WorldMap::Builtin(), wo);
    BuildBusStops(*world.root);
    Graphics::System().CombineStatic(*world.root);  // the town stands still: few big meshes

    auto& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    auto& light = sun.AddComponent<Light>();
    light.intensity = 1.1f;

    // The camera rig named "Camera", with its camera below it.
    auto& rigObject = scene.CreateObject("Camera");
    auto& camObject = Child(rigObject, "MainCamera");
    camObject.tag = "MainCamera";
    auto& cam = camObject.AddComponent<Camera>();
    cam.farClipPlane = 600.0f;
    cam.fieldOfView = 60.0f;

    // Morning to night, and the rain.
    {
        auto& dayObject = scene.CreateObject("DayCycle");
        auto& day = dayObject.AddComponent<DayCycle>();
        day.sun = &light;
        day.camera = &cam;
        if (world.nightLights) day.nightOnly.emplace_back(world.nightLights);
        day.glowAtNight = GlowMaterials();
        day.unlitAtNight = NightFacades();
        day.wetInRain = WetMaterials();
        const RainObjects rain = BuildRain(scene);
        day.rainDrops = rain.drops;
        day.rainMaterial = rain.material;
    }
    camObject.AddComponent<AudioListener>();
    auto& rig = rigObject.AddComponent<CameraController>();
    auto* rotate = &camObject.AddComponent<CameraRotate>();

    auto& sounds = scene.CreateObject("SoundManager");
    auto& music = sounds.AddComponent<AudioSource>();
    music.loop = true;
    music.volume = 0.25f;
    auto& sm = sounds.AddComponent<SoundManager>();
    sm.audioSource = &music;
    sm.musicClip = MusicClip();
    sm.clickClip = ClickClip();

    scene.CreateObject("SceneSetup").AddComponent<SceneSetup>().m_MainCamera = &cam;
    auto& keyboardObject = scene.CreateObject("Keyboard");
    auto& keyboard = keyboardObject.AddComponent<KeyboardDriving>();
    keyboardObject.AddComponent<GamepadDriving>();
    scene.CreateObject("EscapeToMenu").AddComponent<EscapeToMenu>();
    KeyboardNavigation& shellKeys = BuildPlayShell(scene, world.destinations);

    // Offline group: the spawner, the button hub, the traffic.
    auto& offline = scene.CreateObject("Offline");
    auto& online = scene.CreateObject("Online");
    auto& hubObject = Child(offline, "ButtonManager");
    auto& hub = hubObject.AddComponent<ButtonManager>();
    hub.cameraController = &rig;
    auto& gmObject = Child(offline, "GameManager");
    auto& gm = gmObject.AddComponent<GameManager>();
    gm.buttonManager = &hub;
    gm.Vehicle = VehicleTemplateNames();
    gm.Spawnpoint = world.spawnpoint;
    BuildTrafficFolder(scene);
    BuildTileFinder(scene);

    auto& canvasOffline = Ui::MakeCanvas("CanvasOffline", 0);
    Ref<GameManager> gmRef(gm);
    DrivingPanel offlinePanel = BuildDrivingPanel(
        canvasOffline.transform(), rig, *rotate,
        [gmRef] {
            if (gmRef) gmRef->TombolMenu();
        },
        [gmRef] {
            if (gmRef) gmRef->ButtonHideControl();
        });
    gm.PanelKontrol = offlinePanel.panel;
    hub.VehicleController = offlinePanel.panel;
    AddCharacterControls(hub, canvasOffline.transform(), *offlinePanel.panel, rigObject,
                         keyboardObject);
    BuildEquipmentButtons(*offlinePanel.panel, hub);

    // Online group: the room logic, and a hub of its own that wakes with the spawned vehicle.
    auto& canvasOnline = Ui::MakeCanvas("CanvasOnline", 0);
    DrivingPanel onlinePanel;
    auto& onlineHubObject = Child(online, "ButtonManager");
    onlineHubObject.SetActive(false);  // the room logic wakes it once the vehicle exists
    auto& onlineHub = onlineHubObject.AddComponent<ButtonManager>();
    onlineHub.cameraController = &rig;
    auto& om = Child(online, "OnlineManager").AddComponent<OnlineManager>();
    om.Vehicle = VehicleTemplateNames();
    for (auto* point : world.onlineSpawnpoints->transform().Children())
        om.spawn.emplace_back(&point->gameObject());
    om.cameraController = &rig;
    om.buttonManager = &onlineHub;
    {
        Transform& c = canvasOnline.transform();
        BuildOnlineScreens(c, online, om);

        Ref<OnlineManager> omRef(om);
        onlinePanel = BuildDrivingPanel(
            c, rig, *rotate,
            [omRef] {
                if (omRef) omRef->TombolMenu();
            },
            [omRef] {
                if (omRef) omRef->ButtonHideControl();
            });
        auto& panel = *onlinePanel.panel;
        // Left of the camera label, clear of the horn button and the minimap.
        SmallButton(panel.transform().Find("TopBar")->gameObject().transform(), "ButtonLeaveRoom",
                    "Keluar", Place::At({1, 0.5f}, {-300, 0}, {130, 54}), [omRef] {
                        if (omRef) omRef->ButtonLeaveRoom();
                    });
        om.speedoMeter = onlinePanel.speedo;

        auto& fade = Ui::MakeImage(c, "ScreenFade", Place::Fill(), nullptr, {0, 0, 0, 0});
        fade.raycastTarget = false;

        om.PanelKontrol = &panel;
        om.screenFade = &fade;
        onlineHub.VehicleController = &panel;
        AddCharacterControls(onlineHub, c, panel, rigObject, keyboardObject);
        BuildEquipmentButtons(panel, onlineHub);
    }
    // The horn lists take the keys once Tab moves into them.
    for (GameObject* panel : {offlinePanel.panel, onlinePanel.panel})
        if (Transform* horns = panel ? panel->transform().Find("HornPanel") : nullptr)
            shellKeys.panels.emplace_back(horns->gameObject());
    canvasOnline.gameObject().SetActive(false);
    // The camera rig shows its mode on the screen of the game being started.
    const DrivingPanel& shown = prefs::IsOnline() ? onlinePanel : offlinePanel;
    rig.NoCam = shown.cameraLabel;
    rig.CameraLooks = shown.cameraLooks;
    if (Transform* gauges = shown.panel->transform().Find("Speedometer"))
        rig.Gauges = &gauges->gameObject();
    keyboard.transmissions = {offlinePanel.transmission, onlinePanel.transmission};
    online.SetActive(false);

    // The bus routes: in both kinds of game, each player driving their own.
    RouteManager& routes = BuildRouteObjects(scene);
    routes.doors = {offlinePanel.doors, onlinePanel.doors};

    gameType.Offline = &offline;
    gameType.Online = &online;
    gameType.CanvasOffline = &canvasOffline.gameObject();
    gameType.CanvasOnline = &canvasOnline.gameObject();
    EndTheme();
}

}  // namespace kemudi::content
