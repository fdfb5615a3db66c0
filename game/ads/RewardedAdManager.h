#pragma once
// The rewarded-advertisement service: every rewarded unlock asks it to show an
// advertisement, and the reward runs only when the advertisement was watched to the end
// (closing it early runs nothing and says so with `ModalNotEarned`). One instance for the run; a
// later copy destroys itself. When no advertisement is ready it says so and shows
// `ModalAdsNotReady`.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ads/RewardedSlot.h"

namespace kemudi {

class RewardedAdManager : public Behaviour {
public:
    // The surviving instance; made on first use when no scene brought one.
    static RewardedAdManager& Instance();
    static bool Exists() { return static_cast<bool>(instance_); }

    Ref<GameObject> ModalAdsNotReady;
    Ref<GameObject> ModalNotEarned;  // closed before the end: nothing was unlocked

    void ShowAd(std::function<void()> onRewarded);
    bool IsReady() const { return _rewardedAd.IsReady(); }
    const RewardedSlot& Slot() const { return _rewardedAd; }

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline Ref<RewardedAdManager> instance_;
    RewardedSlot _rewardedAd;
};

}  // namespace kemudi
