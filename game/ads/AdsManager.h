#pragma once
// The cross-promotion picture on the billboards: read once a run from the game's web
// server, the built-in "ads" picture when that fails.
#include "engine/core/Component.h"

namespace kemudi {

class AdsManager : public Behaviour {
public:
    static inline bool isInitialized = false;

protected:
    void Start() override;
};

}  // namespace kemudi
