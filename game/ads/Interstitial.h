#pragma once
// The interstitial advertisement, offered on every return from the drive to the menu.
// Until the advertising SDK is wired in, nothing is ever loaded, so every offer only logs.
#include "engine/core/Component.h"

namespace kemudi {

class Interstitial : public Behaviour {
public:
    // Shows the held advertisement when one is ready; otherwise logs and returns.
    void ShowAd();
    bool IsReady() const { return false; }
};

}  // namespace kemudi
