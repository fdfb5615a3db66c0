#include "game/ads/RewardedAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/StateWriter.h"
#include "game/ads/AdsConfig.h"

namespace kemudi {

RewardedAdManager& RewardedAdManager::Instance() {
    if (!instance_) GameObject::Create("RewardedAdManager").AddComponent<RewardedAdManager>();
    return *instance_;
}

void RewardedAdManager::Awake() {
    if (!KeepSingleInstance(instance_, *this)) return;
    LoadAd();
}

void RewardedAdManager::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

void RewardedAdManager::LoadAd() {
    Ref<RewardedAdManager> self(*this);
    platform::AdService::Get().Load(
        platform::AdFormat::Rewarded, AdsConfig::Rewarded(),
        [self](platform::AdHandle ad, std::optional<std::string> error) {
            if (!self || error || !ad) return;  // a failed load is neither logged nor retried
            self->_rewardedAd = ad;
            ad->OnAdFullScreenContentClosed = [self] {
                if (self) self->LoadAd();
            };
        });
}

void RewardedAdManager::ShowAd(std::function<void()> onRewarded) {
    if (!IsReady()) {
        Log::Info("Ad not ready!");
        if (ModalAdsNotReady) ModalAdsNotReady->SetActive(true);
        return;
    }
    _onRewarded = std::move(onRewarded);
    Ref<RewardedAdManager> self(*this);
    _rewardedAd->Show([self] {
        if (!self || !self->_onRewarded) return;
        auto reward = std::move(self->_onRewarded);
        self->_onRewarded = nullptr;
        reward();
    });
}

void RewardedAdManager::Describe(StateWriter& w) const { w.Field("ready", IsReady()); }

}  // namespace kemudi
