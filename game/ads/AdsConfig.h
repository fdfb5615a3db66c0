#pragma once
// The publisher's advertising settings: the application and unit identifiers, the test
// device and the cross-promotion address. Each is a setting (preference key) with the
// default below.
#include <string>

namespace kemudi::AdsConfig {

std::string AppID();
std::string AppOpen();
std::string Interstitial();
std::string Rewarded();
std::string RewardedLivery();
std::string TestDeviceId();
// Where the cross-promotion image is read ("ads.png" of the game's server); empty: the
// built-in picture.
std::string PromoImageUrl();

}  // namespace kemudi::AdsConfig
