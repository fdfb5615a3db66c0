#pragma once
// One rewarded advertisement held for a unit: loaded at once, loaded again each time the
// shown one closes, and shown with a reward action that runs once, only when the player
// watched it to the end (closing it earlier runs the "not earned" action instead). A
// failed load is tried again after a delay that doubles up to a minute, so one empty fill
// does not leave the unlocks without advertisements for the run. The services that offer
// rewarded unlocks (RewardedAdManager, RewardedLivery) each hold one; the retries run on
// their owner's timers.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "platform/Ads.h"

namespace kemudi {

class RewardedSlot {
public:
    static constexpr float kFirstRetry = 2.0f, kLongestRetry = 60.0f;

    void Load(std::string unitId, Behaviour& owner);
    bool IsReady() const { return state_->ad && state_->ad->CanShowAd(); }
    // Shows the advertisement; false (and both actions dropped) when none is ready.
    bool Show(std::function<void()> onRewarded, std::function<void()> onNotEarned = {});
    float NextRetry() const { return state_->retry; }

private:
    struct State {
        std::string unitId;
        Ref<Behaviour> owner;
        platform::AdHandle ad;
        std::function<void()> onRewarded, onNotEarned;
        float retry = kFirstRetry;
    };
    static void LoadInto(const std::weak_ptr<State>& state);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kemudi
