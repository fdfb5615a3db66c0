#pragma once
// Keeps a visual wheel on its wheel collider's pose (steer, suspension and roll).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {
class WheelCollider;
}

namespace kemudi::content {

class WheelVisual : public Behaviour {
public:
    Ref<WheelCollider> collider;

private:
    void LateUpdate() override;
};

}  // namespace kemudi::content
