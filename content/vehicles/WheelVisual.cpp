/*
 * Copies the collider's world position and rotation onto the visual wheel in LateUpdate, or does
 * nothing without a collider.
 */
#include "content/vehicles/WheelVisual.h"

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"

namespace kemudi::content {

void WheelVisual::LateUpdate() {
    if (!collider) return;
    Vec3 p;
    Quat q;
    collider->GetWorldPose(p, q);
    transform().SetPositionAndRotation(p, q);
}

}  // namespace kemudi::content
