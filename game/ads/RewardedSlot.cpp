/*
 * Holds one rewarded advertisement and reloads it each time it closes. The slot owns the state,
 * while the callbacks keep weak pointers and do nothing once the slot is gone.
 */
#include "game/ads/RewardedSlot.h"

namespace kemudi {

void RewardedSlot::Load(std::string unitId) {
    state_->unitId = std::move(unitId);
    LoadInto(state_);
}

void RewardedSlot::LoadInto(const std::weak_ptr<State>& weak) {
    auto state = weak.lock();
    if (!state) return;
    platform::AdService::Get().Load(
        platform::AdFormat::Rewarded, state->unitId,
        [weak](platform::AdHandle ad, std::optional<std::string> error) {
            auto s = weak.lock();
            if (!s || error || !ad) return;
            s->ad = ad;
            ad->OnAdFullScreenContentClosed = [weak] { LoadInto(weak); };
        });
}

bool RewardedSlot::Show(std::function<void()> onRewarded) {
    if (!IsReady()) return false;
    state_->onRewarded = std::move(onRewarded);
    std::weak_ptr<State> weak = state_;
    state_->ad->Show([weak] {
        auto s = weak.lock();
        if (!s || !s->onRewarded) return;
        // Moved out and cleared before the call, so a reward runs at most once and may itself call
        // Show without its new callback being wiped.
        auto reward = std::move(s->onRewarded);
        s->onRewarded = nullptr;
        reward();
    });
    return true;
}

}  // namespace kemudi
