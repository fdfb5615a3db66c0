#pragma once
// The main menu: the showroom vehicle and its paging, the unlock of vehicles and
// characters, the steering choice, the panels, and the two ways into the drive. The
// player's choices go to the preference store, where the drive reads them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Text;

class MenuManager : public Behaviour {
public:
    bool setupAds = false;  // ad-free: every vehicle shows unlocked, rewards come at once

    // What the character, garage and analytics screens plug in; each may be empty.
    std::function<void()> onHome;                    // camera back on the car
    std::function<void(int)> onVehicleShown;         // a vehicle was put in the showroom
    std::function<void()> onCharacterPanel;          // the character menu's NoSelectCharacter
    std::function<void(int, GameObject*)> onSelect;  // hands the shown vehicle to the editors
    static inline std::function<void(std::string_view)> analyticsEvent;

    Ref<GameObject> homePanel, characterPanel, garagePanel, scenePanel, settingPanel, soundPanel,
        controlPanel;
    Ref<GameObject> ModButton;
    Ref<GameObject> Player;
    Ref<GameObject> PrefButton, NextButton, SelectButton, BuyButton;
    Ref<Text> CarNumber;
    Ref<GameObject> SpawnPoint;
    int VehicleID = 0;
    int CharacterID = 0;
    std::vector<std::string> vehicles;  // template names; the index is the vehicle number
    static inline bool isInitialized = false;

    void TombolHome();
    void TombolCharacter();
    void TombolGarage();
    void TombolBackToGarage();
    void TombolScene();
    void TombolMain();  // the home screen's play button
    void TombolSetting();
    void TombolSound();
    void TombolControl();
    void NextCar();
    void PrevCar();
    void SelectCar();
    void NoSelectCar();
    void BuyCar();
    void TombolrewardedPlayer();
    void TombolrewardedCharacter();
    void TombolPlay();
    void TombolPlayMultiplayer();
    void KontrolSteer();
    void KontrolArrow();
    void KontrolTilt();
    void TombolMore();

    // "Vehicle" + id holds 3 (or the game is ad-free).
    bool IsUnlocked(int id) const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool sceneFromHome_ = false;
    void ShowVehicle();
    void UpdateButtons();
    void Page(int step);
    void Event(std::string_view name);
};

// The maker's pages and the store, opened in the system browser.
class Link : public Behaviour {
public:
    void Instagram();
    void Tiktok();
    void Youtube();
    void Web();
    void More();
    void MoreInternational();
    void Rate();
};

// Publisher settings of the build: the maker's addresses.
namespace LinkConfig {
inline constexpr const char* kInstagram = "https://kemudi.example/social/photos";
inline constexpr const char* kTiktok = "https://kemudi.example/social/clips";
inline constexpr const char* kYoutube = "https://kemudi.example/social/videos";
inline constexpr const char* kWeb = "https://kemudi.example/";
inline constexpr const char* kMore = "https://kemudi.example/store/developer";
inline constexpr const char* kMoreInternational = "https://kemudi.example/store/developer/intl";
inline constexpr const char* kStoreApp = "https://kemudi.example/store/apps/details?id=";
}  // namespace LinkConfig

}  // namespace kemudi
