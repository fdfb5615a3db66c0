/*
 * Keeps the unlock state of three horn families per vehicle in the preferences, which are the
 * single source: the object itself holds no copy. A button press leads to Unlock, directly or
 * through the advertisement's reward, and Unlock writes the key and redraws. Enabling the tab
 * redraws too.
 */
#include "game/customization/HornMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "game/ads/RewardedAdManager.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

namespace {
bool ValidFamily(int family) {
    return family >= 0 && family < static_cast<int>(HornMenu::kKeys.size());
}
}  // namespace

// The key is the family's prefix plus the vehicle id: family 1 of vehicle 7 is "TeloletV3_v0_7". A
// missing key reads as 0 and so counts as locked, as does an invalid family.
bool HornMenu::IsUnlocked(int family, int vehicleId) {
    return ValidFamily(family) &&
           Prefs::GetInt(HornMenu::kKeys[family] + std::to_string(vehicleId), 0) == kUnlocked;
}

void HornMenu::WatchAdToUnlock(int family) {
    if (!ValidFamily(family)) return;
    if (setupAds) {
        Unlock(family, VehicleID);
    } else {
        // The reward is for the vehicle shown when the player asked, even if another one
        // is selected while the advertisement plays.
        Ref<HornMenu> self(this);
        const int id = VehicleID;
        RewardedAdManager::Instance().ShowAd([self, family, id] {
            if (self) self->Unlock(family, id);
        });
    }
    SoundManager::playClick();
}

void HornMenu::Unlock(int family, int vehicleId) {
    if (!ValidFamily(family)) return;
    const std::string key = kKeys[family] + std::to_string(vehicleId);
    Prefs::SetInt(key, kUnlocked);
    Log::Info("[HornMenu] Unlocked " + key);
    UpdateUI();
}

// Shows the state of VehicleID, which may differ from the vehicle just unlocked. Code that changes
// VehicleID while the tab is enabled has to call this itself.
void HornMenu::UpdateUI() {
    for (int i = 0; i < static_cast<int>(kKeys.size()); ++i) {
        const bool open = IsUnlocked(i, VehicleID);
        if (unlockButtons[i]) unlockButtons[i]->SetActive(!open);
        if (stateTexts[i]) stateTexts[i]->text = open ? "Terbuka" : "Terkunci";
    }
}

void HornMenu::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    std::string open;
    for (int i = 0; i < static_cast<int>(kKeys.size()); ++i)
        if (IsUnlocked(i, VehicleID)) open += std::string(open.empty() ? "" : ",") + kKeys[i];
    w.Field("unlocked", open);
}

}  // namespace kemudi
