#pragma once
#include "engine/physics/Collider.h"

namespace kemudi {

// A sphere; a non-uniform scale uses the largest axis.
class SphereCollider : public Collider {
public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    Kind ShapeKind() const override { return Kind::Sphere; }
    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
