#pragma once
#include "engine/physics/Collider.h"

namespace kemudi {

// A box in the object's local space, scaled with the object.
class BoxCollider : public Collider {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    Kind ShapeKind() const override { return Kind::Box; }
    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
