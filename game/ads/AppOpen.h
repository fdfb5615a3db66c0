#pragma once
// The app-open advertisement, offered once when the start-up loading ends. Until the
// advertising SDK is wired in, nothing is ever loaded, so every offer only logs.
#include "engine/core/Component.h"

namespace kemudi {

class AppOpen : public Behaviour {
public:
    // Shows the held advertisement when one is ready; otherwise logs and returns.
    void ShowAd();
    bool IsReady() const { return false; }
};

}  // namespace kemudi
