#pragma once
// Runs an authored action list whenever its object is switched off (a panel closing
// hands the focus back, a dialog resets its caller).
#include <functional>

#include "engine/core/Component.h"

namespace kemudi {

class OnGameobjectDisabled : public Behaviour {
public:
    std::function<void()> OnDisabledEvent;  // may be empty

protected:
    void OnDisable() override {
        if (OnDisabledEvent) OnDisabledEvent();
    }
};

}  // namespace kemudi
