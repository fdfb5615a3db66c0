#include "game/ads/AdsConfig.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "game/services/ServicesManager.h"

namespace kemudi::AdsConfig {

std::string AppID() { return prefs::AdAppID.Get(); }
std::string AppOpen() { return prefs::AdUnitAppOpen.Get(); }
std::string Interstitial() { return prefs::AdUnitInterstitial.Get(); }
std::string Rewarded() { return prefs::AdUnitRewarded.Get(); }
std::string RewardedLivery() { return prefs::AdUnitRewardedLivery.Get(); }
std::string TestDeviceId() { return prefs::AdTestDevice.Get(); }
std::string PromoImageUrl() {
    const std::string server = ServicesAddress();
    return Prefs::GetString(prefs::PromoImageUrl.name,
                            server.empty() ? "" : server + "/v1/pictures/ads.png");
}

}  // namespace kemudi::AdsConfig
