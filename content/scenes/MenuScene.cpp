// The start screen: pick a vehicle and a steering source, then drive offline.
#include "content/characters/CharacterPanels.h"
#include "content/kit/Kit.h"
#include "content/scenes/Scenes.h"
#include "content/vehicles/VehicleTemplates.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "content/generate/Sounds.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "game/settings/SoundManager.h"

namespace kemudi::content {

namespace {
using Ui::Place;

const char* const kVehicleNames[] = {"Van", "Bus Kota", "Bus Antar Kota"};
const char* const kControllers[] = {"Steer", "Arrow", "Tilt"};

// The showroom: the chosen vehicle turning slowly on a plinth.
class Showroom : public Behaviour {
public:
    Ref<Text> vehicleLabel, controllerLabel;
    Ref<GameObject> shown;
    Vec3 spot{0, 0, 0};

    void Show(int id) {
        const auto& names = VehicleTemplateNames();
        id = (id % int(names.size()) + int(names.size())) % int(names.size());
        Prefs::SetInt("VehicleID", id);
        if (shown) Destroy(*shown);
        shown = Instantiate(names[id], spot, Quaternion::Euler(0, 150, 0));
        if (vehicleLabel) vehicleLabel->text = kVehicleNames[id];
    }
    void Next(int step) {
        SoundManager::playClick();
        Show(Prefs::GetInt("VehicleID") + step);
    }
    void Controller(int index) {
        if (started_) SoundManager::playClick();
        Prefs::SetString("Controller", kControllers[index]);
        if (controllerLabel) controllerLabel->text = std::string("Kemudi: ") + kControllers[index];
    }

private:
    void Start() override {
        // The menu starts at the first vehicle on every start.
        Show(0);
        const std::string c = Prefs::GetString("Controller", "Steer");
        for (int i = 0; i < 3; ++i)
            if (c == kControllers[i]) Controller(i);
        started_ = true;
    }
    bool started_ = false;
    void Update() override {
        if (shown) shown->transform().Rotate({0, 12.0f * Time::DeltaTime(), 0}, Space::World);
    }
};
}  // namespace

void BuildMenuScene(Scene& scene) {
    auto& floor = scene.CreateObject("Showroom Floor");
    AddMesh(floor, BoxMesh({30, 0.2f, 30}), Mat("Showroom Floor", {0.3f, 0.32f, 0.36f, 1}));
    floor.transform().SetPosition({0, -0.1f, 0});
    AddBoxCollider(floor, {30, 0.2f, 30});

    auto& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({45, -30, 0});
    sun.AddComponent<Light>();
    auto& camObject = scene.CreateObject("MainCamera");
    camObject.tag = "MainCamera";
    camObject.transform().SetPosition({0, 4.5f, -15});
    camObject.transform().LookAt({0, 1.5f, 0});
    auto& cam = camObject.AddComponent<Camera>();
    cam.fieldOfView = 50;
    camObject.AddComponent<AudioListener>();

    auto& sounds = scene.CreateObject("SoundManager");
    auto& music = sounds.AddComponent<AudioSource>();
    music.loop = true;
    music.volume = 0.3f;
    auto& sm = sounds.AddComponent<SoundManager>();
    sm.audioSource = &music;
    sm.musicClip = MusicClip();
    sm.clickClip = ClickClip();

    auto& room = scene.CreateObject("Showroom").AddComponent<Showroom>();
    auto& canvas = Ui::MakeCanvas("CanvasMenu");
    Transform& c = canvas.transform();
    Ui::MakeText(c, "Title", "KEMUDI", Place::At({0, 1}, {40, -30}, {500, 80}), 64, TextAnchor::MiddleLeft);
    Ui::MakeText(c, "Subtitle", "Simulator bus dan van", Place::At({0, 1}, {44, -100}, {500, 40}), 26);
    auto& label = Ui::MakeText(c, "CarName", "", Place::At({0.5f, 0}, {0, 150}, {420, 50}), 34, TextAnchor::MiddleCenter);
    room.vehicleLabel = &label;
    Ref<Showroom> r(room);
    Ui::MakeButton(c, "PrefButton", "<", Place::At({0.5f, 0}, {-260, 150}, {80, 64}), [r] { if (r) r->Next(-1); });
    Ui::MakeButton(c, "NextButton", ">", Place::At({0.5f, 0}, {260, 150}, {80, 64}), [r] { if (r) r->Next(1); });
    auto& ctl = Ui::MakeText(c, "ControllerLabel", "", Place::At({1, 1}, {-40, -40}, {380, 40}), 24, TextAnchor::MiddleRight);
    room.controllerLabel = &ctl;
    for (int i = 0; i < 3; ++i)
        Ui::MakeButton(c, std::string("Controller") + kControllers[i], kControllers[i],
                       Place::At({1, 1}, {-40 - (2 - i) * 130.0f, -90}, {120, 50}), [r, i] { if (r) r->Controller(i); });
    Ui::MakeButton(c, "ButtonPlayOnline", "Online", Place::At({0.5f, 0}, {240, 50}, {160, 80}), [] {
        SoundManager::playClick();
        Prefs::SetString("GameType", "Online");
        SceneManager::LoadAsync("Play");
    });
    Ui::MakeButton(c, "ButtonPlayOffline", "Main", Place::At({0.5f, 0}, {0, 50}, {300, 80}), [] {
        SoundManager::playClick();
        Prefs::SetString("GameType", "Offline");
        SceneManager::LoadAsync("Play");
    });
    AddCharacterMenu(c);
}

}  // namespace kemudi::content
