#pragma once
// One way of placing the driving camera. The rig (CameraController) owns six of these and
// runs exactly one each frame against the player's vehicle. Plain objects, not
// components: their state lives on the rig and persists across mode switches.
#include "engine/math/Math.h"

namespace kemudi {

class Transform;
class VehicleView;

class CameraMode {
public:
    virtual ~CameraMode() = default;
    // target may be null (no vehicle yet); targetOffset is added to its position.
    virtual void SetViewConfig(const VehicleView&) {}
    virtual void Initialize(Transform& /*rig*/) {}
    virtual void Activate(Transform& /*rig*/, Transform* /*target*/, const Vec3& /*targetOffset*/) {
    }
    virtual void Reset(Transform& /*rig*/, Transform* /*target*/, const Vec3& /*targetOffset*/) {}
    virtual void UpdateView(Transform& /*rig*/, Transform* /*target*/,
                            const Vec3& /*targetOffset*/) {}
    virtual void Deactivate(Transform& /*rig*/, Transform* /*target*/,
                            const Vec3& /*targetOffset*/) {}
};

namespace camera_detail {
// Eases a toward b with rate r per second over dt: the rig's one smoothing rule.
inline float Ease(float a, float b, float rate, float dt) {
    return a + (b - a) * Mathf::Clamp01(rate * dt);
}
// An Euler angle read back as 0..360 turned into -180..180, so that a rig looking a
// little upward reads as a small negative pitch rather than as almost a full turn.
inline float Signed(float degrees) { return Mathf::DeltaAngle(0.0f, degrees); }
}  // namespace camera_detail

}  // namespace kemudi
