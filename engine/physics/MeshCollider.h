#pragma once
#include "engine/physics/Collider.h"

namespace kemudi {

// A triangle mesh for static ground and walls. Bullet cannot give a concave mesh to a
// moving body, so on a dynamic Rigidbody the mesh is left out with a warning.
class MeshCollider : public Collider {
public:
    std::shared_ptr<const CollisionMesh> sharedMesh;
    Kind ShapeKind() const override { return Kind::Mesh; }
    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
