#pragma once
// The rewarded advertisement behind the built-in livery list, on its own ad unit. One
// instance for the run; a later copy (the menu loaded again) destroys itself. When no
// advertisement is ready it says so and shows `ModalAdsNotReady`; the reward waits for an
// advertisement watched to the end.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ads/RewardedSlot.h"

namespace kemudi {

class RewardedLivery : public Behaviour {
public:
    // The surviving instance; made on first use when no scene brought one.
    static RewardedLivery& Instance();

    Ref<GameObject> ModalAdsNotReady;
    Ref<GameObject> ModalNotEarned;  // closed before the end: nothing was unlocked

    void LoadRewardedAd();
    void ShowAd(std::function<void()> onRewarded);
    bool IsReady() const { return rewardedAd_.IsReady(); }

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline Ref<RewardedLivery> instance_;
    RewardedSlot rewardedAd_;
};

}  // namespace kemudi
