#pragma once
// The rewarded-advertisement service: every rewarded unlock asks it to show an
// advertisement and runs the reward only once the advertisement has been watched to the
// end. Until the advertisements themselves exist, every request is granted at once.
#include <functional>

namespace kemudi {

class RewardedAdManager {
public:
    static RewardedAdManager& Instance();

    // Runs `reward` on the main thread when the advertisement completes; never when it is
    // closed early or fails.
    void ShowAd(std::function<void()> reward);
};

}  // namespace kemudi
