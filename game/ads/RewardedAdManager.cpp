#include "game/ads/RewardedAdManager.h"

namespace kemudi {

RewardedAdManager& RewardedAdManager::Instance() {
    static RewardedAdManager instance;
    return instance;
}

void RewardedAdManager::ShowAd(std::function<void()> reward) {
    if (reward) reward();
}

}  // namespace kemudi
