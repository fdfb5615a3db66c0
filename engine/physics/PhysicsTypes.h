#pragma once
// Plain types shared by the physics components and queries: layers, modes, hits,
// contacts and materials. Nothing of Bullet is visible from here.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"

namespace kemudi {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

namespace Layers {
inline constexpr int kCount = 32;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kAll = ~0;
// Every layer but the ignore-raycast one: the default of ray and sphere casts.
inline constexpr int kDefaultRaycast = ~(1 << kIgnoreRaycast);
}  // namespace Layers

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query hits trigger volumes; UseGlobal follows Physics::QueriesHitTriggers().
enum class QueryTriggers { UseGlobal, Ignore, Collide };

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };
enum class Interpolation { None, Interpolate };
enum class CollisionDetection { Discrete, Continuous };

// Freeze flags for Rigidbody::constraints (world axes).
namespace Freeze {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kPositionX = 1u << 1, kPositionY = 1u << 2, kPositionZ = 1u << 3;
inline constexpr unsigned kRotationX = 1u << 4, kRotationY = 1u << 5, kRotationZ = 1u << 6;
inline constexpr unsigned kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr unsigned kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr unsigned kAll = kPosition | kRotation;
}  // namespace Freeze

// Surface properties of a collider; shared by every collider that holds the pointer.
struct PhysicsMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
};

// A query hit. The pointers are valid for the current frame only.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    int triangleIndex = -1;  // mesh colliders only
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider is attached to, if any
    GameObject* gameObject() const;
    Transform* transform() const;
};

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // points from the other collider toward this one
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision callback receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 relativeVelocity{0.0f};  // the other's velocity minus ours, at the first contact
    Vec3 impulse{0.0f};           // total impulse the solver applied this step
    std::vector<ContactPoint> contacts;
    Transform* transform() const;
};

// What a wheel collider touches.
struct WheelHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 forwardDir{0.0f};
    Vec3 sidewaysDir{0.0f};
    float force = 0.0f;         // suspension force, newtons
    float forwardSlip = 0.0f;   // (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s)
    float sidewaysSlip = 0.0f;  // sideways speed / max(|contact speed|, 1 m/s)
    Ref<Collider> collider;
};

// Triangles for a static mesh collider; shared between colliders and built once.
struct CollisionMesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

}  // namespace kemudi
