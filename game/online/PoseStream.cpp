/*
 * Checks a received position and rotation before a copy uses them, then moves the copy toward that
 * pose by a share of the remaining way per step.
 */
#include "game/online/PoseStream.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace kemudi::PoseStream {

bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

const char* Check(const Vec3& position, Quat& rotation) {
    for (int i = 0; i < 3; ++i)
        if (!InRange(position[i], -kMaxCoordinate, kMaxCoordinate))
            return "a position outside the world";
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y +
                                   rotation.z * rotation.z + rotation.w * rotation.w);
    // A length of 1.005 passes and is divided out below; 1.02 is refused, with the rotation left
    // unchanged.
    if (!std::isfinite(length) || std::fabs(length - 1.0f) > 0.01f)
        return "a rotation that is not one";
    rotation =
        Quat(rotation.w / length, rotation.x / length, rotation.y / length, rotation.z / length);
    return nullptr;
}

void Pull(Transform& t, const Vec3& targetPosition, const Quat& targetRotation, float dt) {
    const Vec3 current = t.Position();
    if (Vector3::Distance(current, targetPosition) < kSnapDistance) {
        // With dt 0.02 a step covers 0.08 of what is left, 0.4 m of 5 m; the clamp prevents
        // overshoot once dt exceeds 0.25.
        const float k = Mathf::Clamp01(dt * kPullRate);
        t.SetPositionAndRotation(current + (targetPosition - current) * k,
                                 Quaternion::Nlerp(t.Rotation(), targetRotation, k));
    } else {
        t.SetPositionAndRotation(targetPosition, targetRotation);
    }
}

}  // namespace kemudi::PoseStream
