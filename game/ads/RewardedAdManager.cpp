#include "game/ads/RewardedAdManager.h"

#include "engine/core/Log.h"
#include "game/services/DialogQueue.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/StateWriter.h"
#include "game/ads/AdsConfig.h"

namespace kemudi {

RewardedAdManager& RewardedAdManager::Instance() {
    // Awake of the new component fills instance_, which the return below dereferences.
    if (!instance_) GameObject::Create("RewardedAdManager").AddComponent<RewardedAdManager>();
    return *instance_;
}

void RewardedAdManager::Awake() {
    if (!KeepSingleInstance(instance_, *this)) return;
    _rewardedAd.Load(AdsConfig::Rewarded(), *this);
}

void RewardedAdManager::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

void RewardedAdManager::ShowAd(std::function<void()> onRewarded) {
    Ref<GameObject> notice = ModalNotEarned;
    if (_rewardedAd.Show(std::move(onRewarded), [notice] {
            if (notice) DialogQueue::Open(*notice, DialogQueue::Player);
        }))
        return;
    Log::Info("Ad not ready!");
    if (ModalAdsNotReady) DialogQueue::Open(*ModalAdsNotReady, DialogQueue::Player);
}

void RewardedAdManager::Describe(StateWriter& w) const { w.Field("ready", IsReady()); }

}  // namespace kemudi
