/*
 * Keeps one rewarded advertisement slot behind a single instance and hands the caller's reward to
 * it, or opens the not-ready dialog when the slot cannot show one.
 */
#include "game/customization/RewardedLivery.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/StateWriter.h"
#include "game/ads/AdsConfig.h"

namespace kemudi {

RewardedLivery& RewardedLivery::Instance() {
    // The return below relies on Awake registering the new component during AddComponent.
    if (!instance_) GameObject::Create("RewardedLivery").AddComponent<RewardedLivery>();
    return *instance_;
}

void RewardedLivery::Awake() {
    if (KeepSingleInstance(instance_, *this)) LoadRewardedAd();
}

void RewardedLivery::OnDestroy() {
    // A surplus copy being destroyed must leave the survivor registered.
    if (instance_.Get() == this) instance_ = nullptr;
}

void RewardedLivery::LoadRewardedAd() { rewardedAd_.Load(AdsConfig::RewardedLivery()); }

void RewardedLivery::ShowAd(std::function<void()> onRewarded) {
    if (rewardedAd_.Show(std::move(onRewarded))) return;
    Log::Info("Ad not ready!");
    if (ModalAdsNotReady) ModalAdsNotReady->SetActive(true);
}

void RewardedLivery::Describe(StateWriter& w) const { w.Field("ready", IsReady()); }

}  // namespace kemudi
