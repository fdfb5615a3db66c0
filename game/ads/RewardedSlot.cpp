#include "game/ads/RewardedSlot.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace kemudi {

void RewardedSlot::Load(std::string unitId, Behaviour& owner) {
    state_->unitId = std::move(unitId);
    state_->owner = &owner;
    LoadInto(state_);
}

void RewardedSlot::LoadInto(const std::weak_ptr<State>& weak) {
    auto state = weak.lock();
    if (!state) return;
    platform::AdService::Get().Load(
        platform::AdFormat::Rewarded, state->unitId,
        [weak](platform::AdHandle ad, std::optional<std::string> error) {
            auto s = weak.lock();
            if (!s) return;
            if (error || !ad) {
                if (!s->owner) return;
                const float wait = s->retry;
                s->retry = std::min(wait * 2.0f, kLongestRetry);
                Log::Info("rewarded advertisement not loaded (" + error.value_or("none") +
                          "); trying again in " + std::to_string(int(wait)) + " s");
                s->owner->Invoke([weak] { LoadInto(weak); }, wait);
                return;
            }
            s->retry = kFirstRetry;
            s->ad = ad;
            ad->OnAdFullScreenContentClosed = [weak] {
                if (auto c = weak.lock()) {
                    // The reward action is still here: it never ran, the player left early.
                    auto notEarned = std::move(c->onNotEarned);
                    const bool earned = !c->onRewarded;
                    c->onRewarded = nullptr;
                    c->onNotEarned = nullptr;
                    if (!earned && notEarned) notEarned();
                }
                LoadInto(weak);
            };
        });
}

bool RewardedSlot::Show(std::function<void()> onRewarded, std::function<void()> onNotEarned) {
    if (!IsReady()) return false;
    state_->onRewarded = std::move(onRewarded);
    state_->onNotEarned = std::move(onNotEarned);
    std::weak_ptr<State> weak = state_;
    state_->ad->Show([weak] {
        auto s = weak.lock();
        if (!s || !s->onRewarded) return;
        auto reward = std::move(s->onRewarded);
        s->onRewarded = nullptr;
        reward();
    });
    return true;
}

}  // namespace kemudi
