#include "game/ads/AppOpen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/ads/RewardedSlot.h"
#include "engine/core/StateWriter.h"
#include "game/ads/AdsConfig.h"

namespace kemudi {

void AppOpen::Start() {
    Ref<AppOpen> self(*this);
    platform::AdService::Get().Initialize([self](auto) {
        if (self) self->LoadAd();
    });
}

void AppOpen::OnApplicationPause(bool paused) {
    Log::Info(std::string("App State changed to : ") + (paused ? "Background" : "Foreground"));
    if (!paused) ShowAd();
}

void AppOpen::LoadAd() {
    DestroyAd();
    Log::Info("Loading app open ad.");
    Ref<AppOpen> self(*this);
    platform::AdService::Get().Load(
        platform::AdFormat::AppOpen, AdsConfig::AppOpen(),
        [self](platform::AdHandle ad, std::optional<std::string> error) {
            if (!self) return;
            if (error || !ad) {
                if (error)
                    Log::Error("App open ad failed to load an ad with error : " + *error);
                else
                    Log::Error(
                        "Unexpected error: App open ad load event fired with  null ad and null "
                        "error.");
                // Tried again later, each time waiting longer, up to a minute.
                const float wait = self->retry_;
                self->retry_ = std::min(wait * 2.0f, RewardedSlot::kLongestRetry);
                self->Invoke(
                    [self] {
                        if (self) self->LoadAd();
                    },
                    wait);
                return;
            }
            self->retry_ = RewardedSlot::kFirstRetry;
            Log::Info("App open ad loaded with response : " + ad->ResponseInfo());
            self->_appOpenAd = ad;
            self->_expireTime = Now() + TIMEOUT;
            ad->OnAdPaid = [](long long value, const std::string& currency) {
                Log::Info("App open ad paid " + std::to_string(value) + " " + currency + ".");
            };
            ad->OnAdImpressionRecorded = [] { Log::Info("App open ad recorded an impression."); };
            ad->OnAdClicked = [] { Log::Info("App open ad was clicked."); };
            ad->OnAdFullScreenContentOpened = [] {
                Log::Info("App open ad full screen content opened.");
            };
            ad->OnAdFullScreenContentFailed = [](const std::string& e) {
                Log::Error("App open ad failed to open full screen content with error : " + e);
            };
            ad->OnAdFullScreenContentClosed = [self] {
                Log::Info("App open ad full screen content closed.");
                if (self) self->LoadAd();
            };
        });
}

bool AppOpen::IsReady() const {
    return _appOpenAd && _appOpenAd->CanShowAd() && Now() < _expireTime;
}

void AppOpen::ShowAd() {
    if (!IsReady()) {
        Log::Error("App open ad is not ready yet.");
        // Past its expiry it can never show: a fresh one for the next offer.
        if (_appOpenAd && Now() >= _expireTime) LoadAd();
        return;
    }
    Log::Info("Showing app open ad.");
    _appOpenAd->Show();
}

void AppOpen::DestroyAd() {
    if (!_appOpenAd) return;
    Log::Info("Destroying app open ad.");
    _appOpenAd->Destroy();
    _appOpenAd.reset();
}

void AppOpen::LogResponseInfo() const {
    if (_appOpenAd) Log::Info(_appOpenAd->ResponseInfo());
}

// An expired advertisement reports loaded as true and ready as false.
void AppOpen::Describe(StateWriter& w) const {
    w.Field("loaded", _appOpenAd != nullptr);
    w.Field("ready", IsReady());
}

}  // namespace kemudi
