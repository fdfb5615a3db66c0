#pragma once
// Starts the advertising service once a run and reports its adapters.
#include "engine/core/Component.h"

namespace kemudi {

class AdsController : public Behaviour {
public:
    static inline bool _isInitialized = false;
    void OpenAdInspector();

protected:
    void Awake() override;
};

}  // namespace kemudi
