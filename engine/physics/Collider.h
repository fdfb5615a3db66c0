#pragma once
// Base of the colliders. A collider on an object with a Rigidbody, or below one, is part
// of that body; any other collider is static. A trigger never pushes anything: it reports
// enter, stay and exit to the components of both objects after each physics step.
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace kemudi {

namespace physics_detail {
struct ColliderState;
class WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    std::shared_ptr<PhysicsMaterial> material;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // World bounds as the physics last saw them (built at once if needed).
    Bounds GetBounds() const;
    // The point of this collider nearest to a ray, or false: a query against one collider.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = kInfinity) const;

    enum class Kind { Box, Sphere, Capsule, Mesh };
    virtual Kind ShapeKind() const = 0;

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::WorldImpl;
    physics_detail::ColliderState* state_ = nullptr;
};

}  // namespace kemudi
