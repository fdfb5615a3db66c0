#pragma once
// On a character model: in the play scene the driver's animator moves the model, so the
// model's own animator (which animates the menu's preview) is switched off.
#include "engine/core/Component.h"

namespace kemudi {

class DisableAnimator : public Behaviour {
protected:
    void Awake() override;
};

}  // namespace kemudi
