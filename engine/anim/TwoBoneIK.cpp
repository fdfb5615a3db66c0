#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

namespace {
Vec3 Unit(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0);
}
// Any unit vector perpendicular to axis.
Vec3 Perpendicular(const Vec3& axis) {
    const Vec3 other = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return Unit(glm::cross(axis, other));
}
}  // namespace

TwoBoneLimb SolveTwoBoneIK(const TwoBoneLimb& limb, const Vec3& goal, const Vec3& hint,
                           float weight) {
    if (!std::isfinite(weight) || weight <= 0.0f) return limb;
    const float a = glm::length(limb.mid - limb.root);
    const float b = glm::length(limb.end - limb.mid);
    if (a < 1e-6f || b < 1e-6f) return limb;
    const Vec3 target = limb.end + (goal - limb.end) * std::min(weight, 1.0f);
    const Vec3 toTarget = target - limb.root;
    Vec3 dir = Unit(toTarget);
    if (dir == Vec3(0)) dir = Unit(limb.end - limb.root);
    if (dir == Vec3(0)) return limb;
    // Keep a hair inside the limits so the bend plane stays defined.
    const float d = std::clamp(glm::length(toTarget), std::abs(a - b) + 1e-5f, a + b - 1e-5f);

    // The bend goes toward the hint, else toward where the middle joint already points.
    Vec3 pole = hint - limb.root;
    pole = Unit(pole - dir * glm::dot(pole, dir));
    if (pole == Vec3(0)) {
        const Vec3 m = limb.mid - limb.root;
        pole = Unit(m - dir * glm::dot(m, dir));
    }
    if (pole == Vec3(0)) pole = Perpendicular(dir);

    const float cosA = std::clamp((a * a + d * d - b * b) / (2.0f * a * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    TwoBoneLimb out = limb;
    out.mid = limb.root + dir * (a * cosA) + pole * (a * sinA);
    out.end = out.mid + Unit(limb.root + dir * d - out.mid) * b;
    return out;
}

}  // namespace kemudi
