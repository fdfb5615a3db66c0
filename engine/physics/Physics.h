#pragma once
// Physics queries and world settings of the current runtime. Results come in a stable
// order: casts by distance (ties by creation order), overlaps by creation order. A
// query sees the world as of the last physics step plus colliders added since; call
// SyncTransforms() first to see transforms moved by hand in between.
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace kemudi::Physics {

Vec3 Gravity();
void SetGravity(const Vec3& g);
// Whether queries with QueryTriggers::UseGlobal hit triggers (default: they do).
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool on);
// Layer pairs that never collide (queries are not affected).
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
void SyncTransforms();

// Casts do not report a collider they start inside (or, for a sphere, overlapping).
// First hit along the ray within maxDistance. The colliders of ignoreBody are skipped.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, int layerMask = Layers::kDefaultRaycast,
             QueryTriggers triggers = QueryTriggers::UseGlobal,
             const Rigidbody* ignoreBody = nullptr);
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
             int layerMask = Layers::kDefaultRaycast,
             QueryTriggers triggers = QueryTriggers::UseGlobal,
             const Rigidbody* ignoreBody = nullptr);
// Every collider the ray passes, nearest first, one hit per collider.
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                   float maxDistance = kInfinity,
                                   int layerMask = Layers::kDefaultRaycast,
                                   QueryTriggers triggers = QueryTriggers::UseGlobal,
                                   const Rigidbody* ignoreBody = nullptr);
bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
              int layerMask = Layers::kDefaultRaycast,
              QueryTriggers triggers = QueryTriggers::UseGlobal,
              const Rigidbody* ignoreBody = nullptr);
// Sweeps a sphere; hit.distance is how far its centre travels freely.
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, int layerMask = Layers::kDefaultRaycast,
                QueryTriggers triggers = QueryTriggers::UseGlobal,
                const Rigidbody* ignoreBody = nullptr);
// Colliders touching or inside the volume, in creation order.
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = Layers::kAll,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal,
                                     const Rigidbody* ignoreBody = nullptr);
// A world-axis box unless an orientation is given.
std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                  const Quat& orientation = Quat(1, 0, 0, 0),
                                  int layerMask = Layers::kAll,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal,
                                  const Rigidbody* ignoreBody = nullptr);
bool CheckSphere(const Vec3& center, float radius, int layerMask = Layers::kAll,
                 QueryTriggers triggers = QueryTriggers::UseGlobal,
                 const Rigidbody* ignoreBody = nullptr);

}  // namespace kemudi::Physics
