#pragma once
// One rewarded advertisement held for a unit: loaded at once, loaded again each time the
// shown one closes, and shown with a reward action that runs once, only when the player
// watched it to the end. A failed load is neither logged nor retried. The services that
// offer rewarded unlocks (RewardedAdManager, RewardedLivery) each hold one.
#include <functional>
#include <memory>
#include <string>

#include "platform/Ads.h"

namespace kemudi {

class RewardedSlot {
public:
    void Load(std::string unitId);
    bool IsReady() const { return state_->ad && state_->ad->CanShowAd(); }
    // Shows the advertisement; false (and onRewarded dropped) when none is ready.
    bool Show(std::function<void()> onRewarded);

private:
    struct State {
        std::string unitId;
        platform::AdHandle ad;
        std::function<void()> onRewarded;
    };
    static void LoadInto(const std::weak_ptr<State>& state);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kemudi
