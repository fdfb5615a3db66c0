#include "game/shell/MenuManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/ads/RewardedAdManager.h"
#include "game/settings/SoundManager.h"
#include "game/services/DialogQueue.h"
#include "game/shell/GameMenuController.h"
#include "game/shell/LoadingManager.h"

namespace kemudi {

namespace {
// Lets a panel or button be left unassigned: an empty reference is skipped, so the handlers need
// no checks of their own.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void MenuManager::Awake() {
    if (isInitialized) return;
    isInitialized = true;
    // Every start of the game begins at the first vehicle, which is always owned.
    prefs::VehicleID.Set(0);
    prefs::VehicleUnlock.Set(0, 3);
}

void MenuManager::Start() {
    VehicleID = prefs::VehicleID.Get();
    if (VehicleID < 0 || VehicleID >= int(vehicles.size())) {
        // The list changed since the choice was stored: fall back to the first vehicle.
        Log::Warning("VehicleID " + std::to_string(VehicleID) +
                     " is not in the menu's list; showing 0");
        VehicleID = 0;
    }
    ShowVehicle();
    UpdateButtons();
    DialogQueue::MenuOpened();
}

void MenuManager::Update() {
    if (DevelopmentBuild() && Input::GetKeyDown("H")) {
        Prefs::DeleteAll();
        Log::Info("Semua data dihapus (PlayerPrefs.DeleteAll)");
    }
}

void MenuManager::ShowVehicle() {
    if (Player) Destroy(*Player);
    Player.Reset();
    if (VehicleID < 0 || VehicleID >= int(vehicles.size())) return;
    Vec3 pos(0.0f);
    Quat rot(1, 0, 0, 0);
    if (SpawnPoint) {
        pos = SpawnPoint->transform().Position();
        rot = SpawnPoint->transform().Rotation();
    }
    Player = Instantiate(vehicles[size_t(VehicleID)], pos, rot);
    if (CarNumber)
        CarNumber->text =
            std::to_string(VehicleID + 1) + " dari " + std::to_string(vehicles.size());
    if (onVehicleShown) onVehicleShown(VehicleID);
}

bool MenuManager::IsUnlocked(int id) const { return setupAds || prefs::VehicleUnlock.Get(id) == 3; }

// Select and Buy are opposites, so just one of them shows. The paging buttons follow the cursor's
// place in the list: with 4 vehicles, number 0 hides PrefButton, 1 and 2 show both, and 3 hides
// NextButton.
void MenuManager::UpdateButtons() {
    const bool unlocked = IsUnlocked(VehicleID);
    Show(SelectButton, unlocked);
    Show(BuyButton, !unlocked);
    const int last = int(vehicles.size()) - 1;
    if (VehicleID >= last) {
        Show(NextButton, false);
        if (VehicleID > 0) Show(PrefButton, true);
    } else if (VehicleID == 0) {
        Show(PrefButton, false);
        Show(NextButton, true);
    } else {
        Show(PrefButton, true);
        Show(NextButton, true);
    }
}

// Paging stops at both ends instead of wrapping: with 4 vehicles, a step of 1 from number 3 gives
// 4 and is dropped without a click sound or a rebuild. Nothing is stored here, so browsing leaves
// the confirmed choice alone.
void MenuManager::Page(int step) {
    const int next = VehicleID + step;
    if (next < 0 || next >= int(vehicles.size())) return;
    VehicleID = next;
    ShowVehicle();
    SoundManager::playClick();
    UpdateButtons();
}

void MenuManager::NextCar() { Page(1); }
void MenuManager::PrevCar() { Page(-1); }

void MenuManager::SelectCar() {
    prefs::VehicleID.Set(VehicleID);
    prefs::VehicleUnlock.Set(VehicleID, 3);
    TombolGarage();
    if (onSelect) onSelect(VehicleID, Player.Get());
}

void MenuManager::NoSelectCar() {
    VehicleID = prefs::VehicleID.Get();
    const bool unlocked = IsUnlocked(VehicleID);
    Show(SelectButton, unlocked);
    Show(BuyButton, !unlocked);
}

void MenuManager::BuyCar() {
    SoundManager::playClick();
    prefs::VehicleUnlock.Set(VehicleID, 3);
}

void MenuManager::TombolrewardedPlayer() {
    if (setupAds) return SelectCar();
    // The callback may come after the menu is gone, so it holds a checked reference instead of a
    // bare pointer. SelectCar reads the cursor when the reward arrives, not when the button was
    // pressed.
    Ref<MenuManager> self(this);
    RewardedAdManager::Instance().ShowAd([self] {
        if (self) self->SelectCar();
    });
}

void MenuManager::TombolrewardedCharacter() {
    Ref<MenuManager> self(this);
    auto reward = [self] {
        if (!self) return;
        prefs::CharacterID.Set(self->CharacterID);
        prefs::CharacterUnlock.Set(self->CharacterID, 3);
        self->TombolHome();
    };
    if (setupAds) return reward();
    RewardedAdManager::Instance().ShowAd(reward);
}

void MenuManager::TombolHome() {
    SoundManager::playClick();
    Show(homePanel, true);
    Show(characterPanel, false);
    Show(garagePanel, false);
    if (onHome) onHome();
    // Hidden after onHome, so the button ends up off whatever the hook did to it.
    Show(ModButton, false);
}

void MenuManager::TombolCharacter() {
    SoundManager::playClick();
    Show(homePanel, false);
    Show(characterPanel, true);
    if (onCharacterPanel) onCharacterPanel();
    Event("select_character");
}

void MenuManager::TombolGarage() {
    SoundManager::playClick();
    Show(homePanel, false);
    Show(garagePanel, true);
}

void MenuManager::TombolBackToGarage() {
    Show(scenePanel, false);
    if (sceneFromHome_) return TombolHome();
    SoundManager::playClick();
    Show(garagePanel, true);
}

// Straight from the home screen to offline or online, with the vehicle on show.
void MenuManager::TombolMain() {
    if (!IsUnlocked(VehicleID)) return;
    SoundManager::playClick();
    prefs::VehicleID.Set(VehicleID);
    sceneFromHome_ = true;
    Show(homePanel, false);
    Show(scenePanel, true);
    Event("play_from_home");
}

void MenuManager::TombolScene() {
    SoundManager::playClick();
    sceneFromHome_ = false;
    Show(garagePanel, false);
    Show(scenePanel, true);
    Show(ModButton, false);
}

void MenuManager::TombolSetting() {
    SoundManager::playClick();
    Show(settingPanel, true);
}
void MenuManager::TombolSound() {
    SoundManager::playClick();
    Show(soundPanel, true);
}
void MenuManager::TombolControl() {
    SoundManager::playClick();
    Show(controlPanel, true);
}

void MenuManager::TombolPlay() {
    if (SceneLoading::Busy()) return;  // a second press: the game type stays the first one's
    SceneLoading::LoadPlay();
    prefs::GameType.Set("Offline");
    Event("play_offline");
}

void MenuManager::TombolPlayMultiplayer() {
    if (SceneLoading::Busy()) return;
    prefs::GameType.Set("Online");
    SceneLoading::LoadPlay();
    Event("play_online");
}

void MenuManager::KontrolSteer() {
    SoundManager::playClick();
    prefs::Controller.Set("Steer");
}
void MenuManager::KontrolArrow() {
    SoundManager::playClick();
    prefs::Controller.Set("Arrow");
}
void MenuManager::KontrolTilt() {
    SoundManager::playClick();
    prefs::Controller.Set("Tilt");
}

void MenuManager::TombolMore() {
    SoundManager::playClick();
    Application::OpenURL(LinkConfig::kMoreInternational);
}

// The hook is static and shared by every menu instance; while it is empty, events are dropped.
void MenuManager::Event(std::string_view name) {
    if (analyticsEvent) analyticsEvent(name);
}

void MenuManager::Describe(StateWriter& w) const {
    w.Field("setupAds", setupAds);
    w.Field("VehicleID", VehicleID);
    w.Field("CharacterID", CharacterID);
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("vehicles", int(vehicles.size()));
}

void Link::Instagram() { Application::OpenURL(LinkConfig::kInstagram); }
void Link::Tiktok() { Application::OpenURL(LinkConfig::kTiktok); }
void Link::Youtube() { Application::OpenURL(LinkConfig::kYoutube); }
void Link::Web() { Application::OpenURL(LinkConfig::kWeb); }
void Link::More() { Application::OpenURL(LinkConfig::kMore); }
void Link::MoreInternational() { Application::OpenURL(LinkConfig::kMoreInternational); }
// The store address ends with an open id parameter, which the application's identifier completes.
void Link::Rate() {
    Application::OpenURL(std::string(LinkConfig::kStoreApp) + Application::Identifier());
}

}  // namespace kemudi
