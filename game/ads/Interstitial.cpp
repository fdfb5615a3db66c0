/*
 * Keeps one interstitial loaded ahead of time. Start loads it, ShowAd presents it if it is ready,
 * and its closing triggers the next load. A failed load is logged and leaves the slot empty until
 * LoadAd is called again.
 */
#include "game/ads/Interstitial.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "game/ads/AdsConfig.h"

namespace kemudi {

void Interstitial::LoadAd() {
    // An advertisement still held is destroyed before its replacement is requested, so IsReady is
    // false in between.
    if (_interstitialAd) DestroyAd();
    Ref<Interstitial> self(*this);
    platform::AdService::Get().Load(
        platform::AdFormat::Interstitial, AdsConfig::Interstitial(),
        [self](platform::AdHandle ad, std::optional<std::string> error) {
            // The answer may come after the component is destroyed, so the reference is tested
            // before anything is stored.
            if (!self) return;
            if (error)
                return Log::Error("Interstitial ad failed to load an ad with error : " + *error);
            if (!ad)
                return Log::Error("Interstitial load event fired with null ad and null error.");
            self->_interstitialAd = ad;
            ad->OnAdFullScreenContentClosed = [self] {
                Log::Info("Interstitial ad full screen content closed.");
                if (self) self->LoadAd();
            };
            // Only logs; the next load hangs on the closed event above.
            ad->OnAdFullScreenContentFailed = [](const std::string&) {
                Log::Error("Interstitial ad failed to open");
            };
        });
}

void Interstitial::ShowAd() {
    if (!IsReady()) {
        Log::Error("Interstitial ad is not ready yet.");
        return;
    }
    Log::Info("Showing interstitial ad.");
    _interstitialAd->Show();
}

void Interstitial::DestroyAd() {
    Log::Info("Destroying interstitial ad.");
    if (_interstitialAd) _interstitialAd->Destroy();
    _interstitialAd.reset();
}

void Interstitial::Describe(StateWriter& w) const { w.Field("ready", IsReady()); }

}  // namespace kemudi
