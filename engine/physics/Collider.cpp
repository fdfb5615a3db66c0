/*
 * Links collider components to the physics world of the current runtime. Enabling a collider
 * registers it with the world's implementation and disabling it takes it out; in between, state_
 * points at the record the world keeps for it. Queries on one collider are passed to the same
 * implementation, and each shape writes its settings to a StateWriter.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi {

Collider::~Collider() = default;

void Collider::OnEnable() { PhysicsWorld::Get().Impl().Add(*this); }

void Collider::OnDisable() {
    // Looks the world up without requiring one, since a collider can be disabled after the world
    // has gone; the world's destructor has then already cleared state_.
    if (auto* w = PhysicsWorld::Find()) w->Impl().Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (!state_) return nullptr;
    // A new parent or body may still wait to be resolved, so pending changes are flushed before
    // the attachment is read.
    if (state_->dirty || state_->needsResolve)
        if (auto* w = PhysicsWorld::Find()) w->Impl().Flush();
    return state_ && state_->attached ? state_->attached->rb : nullptr;
}

Bounds Collider::GetBounds() const {
    if (auto* w = PhysicsWorld::Find()) return w->Impl().ColliderBounds(*this);
    return Bounds{transform().Position(), Vec3(0.0f)};
}

bool Collider::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                       float maxDistance) const {
    auto* w = PhysicsWorld::Find();
    return w && w->Impl().ColliderRaycast(*this, origin, direction, maxDistance, hit);
}

void BoxCollider::Describe(StateWriter& w) const {
    w.Field("isTrigger", isTrigger);
    w.Field("center", center);
    w.Field("size", size);
}
void SphereCollider::Describe(StateWriter& w) const {
    w.Field("isTrigger", isTrigger);
    w.Field("center", center);
    w.Field("radius", radius);
}
void CapsuleCollider::Describe(StateWriter& w) const {
    w.Field("isTrigger", isTrigger);
    w.Field("center", center);
    w.Field("radius", radius);
    w.Field("height", height);
    w.Field("direction", direction);
}
void MeshCollider::Describe(StateWriter& w) const {
    w.Field("isTrigger", isTrigger);
    w.Field("mesh", sharedMesh ? std::string_view(sharedMesh->name) : std::string_view());
}

}  // namespace kemudi
