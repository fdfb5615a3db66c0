/*
 * Each function looks its preference up when it is called and falls back to a built-in value, so
 * callers hold no shared state and need no set-up order. The promotion address is the only default
 * that is computed, from the services address.
 */
#include "game/ads/AdsConfig.h"

#include "engine/core/Prefs.h"
#include "game/services/ServicesManager.h"

namespace kemudi::AdsConfig {

namespace {
std::string Setting(const char* key, const char* def) { return Prefs::GetString(key, def); }
}  // namespace

std::string AppID() { return Setting("AdAppID", "kemudi-house-ads"); }
std::string AppOpen() { return Setting("AdUnitAppOpen", "house/app-open"); }
std::string Interstitial() { return Setting("AdUnitInterstitial", "house/interstitial"); }
std::string Rewarded() { return Setting("AdUnitRewarded", "house/rewarded"); }
std::string RewardedLivery() { return Setting("AdUnitRewardedLivery", "house/rewarded-livery"); }
std::string TestDeviceId() { return Setting("AdTestDevice", "00000000000000000000000000000000"); }
std::string PromoImageUrl() {
    const std::string server = ServicesAddress();
    // The joined string is a temporary that lives until the end of this full expression, so the
    // pointer stays valid throughout the Setting call.
    return Setting("PromoImageUrl",
                   server.empty() ? "" : (server + "/v1/pictures/ads.png").c_str());
}

}  // namespace kemudi::AdsConfig
