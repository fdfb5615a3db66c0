#pragma once
#include "engine/physics/Collider.h"

namespace kemudi {

// A capsule along a local axis; height is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = x, 1 = y, 2 = z
    Kind ShapeKind() const override { return Kind::Capsule; }
    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
