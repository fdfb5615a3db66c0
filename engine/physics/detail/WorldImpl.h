#pragma once
// The inside of PhysicsWorld: Bullet objects and our records of them. Only the
// physics sources include this.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/RayGrid.h"

namespace kemudi {
class Collider;
class Rigidbody;
class WheelCollider;
class GameObject;
class Transform;
}  // namespace kemudi

namespace kemudi::physics_detail {

struct BodyState;
struct ColliderState;
class WheelVehicle;

enum class ObjKind { Static, Trigger, Body };

// What a Bullet collision object stands for (its user pointer).
struct ObjRecord {
    ObjKind kind = ObjKind::Static;
    ColliderState* collider = nullptr;  // Static and Trigger
    BodyState* body = nullptr;          // Body: itself; Trigger: the body it moves with
    GameObject* go = nullptr;           // whose layer filters pairs
};

// A pose relative to a body's object: position, rotation and the scale carried along.
struct RelPose {
    Vec3 pos{0.0f};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1.0f};
    bool operator==(const RelPose& o) const {
        return pos == o.pos && rot == o.rot && scale == o.scale;
    }
};

// Shape parameters, compared every step to notice edits.
struct ShapeKey {
    int kind = -1;
    Vec3 center{0.0f}, size{0.0f}, scale{0.0f};
    float radius = 0, height = 0;
    int direction = 0;
    const CollisionMesh* mesh = nullptr;
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
};

struct MeshData;

struct ColliderState {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, read every step
    std::uint64_t id = 0;
    BodyState* attached = nullptr;  // solid child of, or trigger moving with, this body
    int childIndex = -1;            // in the attached body's compound
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> inner;  // what a scaled mesh shape wraps
    std::shared_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
    ObjRecord record;
    ShapeKey key;
    RelPose rel;  // pose of the shape relative to the attached body's object
    std::uint64_t seenVersion = 0;
    bool dirty = true;
    bool needsResolve = true;
    bool excluded = false;  // a mesh on a dynamic body
    bool warned = false;
};

struct BodyState {
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound, or empty when no solid collider
    std::unique_ptr<btMotionState> motion;    // kinematic bodies only
    ObjRecord record;
    std::vector<ColliderState*> solids;
    std::vector<ColliderState*> triggers;
    std::vector<WheelCollider*> wheels;
    std::unique_ptr<WheelVehicle> vehicle;
    bool dirty = true;
    bool inWorld = false;

    // Settings as last applied.
    float mass = 1, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true, detect = true;
    unsigned constraints = 0;
    CollisionDetection ccd = CollisionDetection::Discrete;
    bool autoCom = true;
    Vec3 comSet{0.0f};  // what the game set
    Vec3 com{0.0f};     // in use, object-local

    std::uint64_t seenVersion = 0;
    Vec3 scale{1.0f};
    // Kept until the Bullet body exists.
    Vec3 linVel{0.0f}, angVel{0.0f};  // angVel in rad/s
    std::optional<Vec3> movePos;
    std::optional<Quat> moveRot;
    bool sleepRequested = false;
    // Object pose after the last two steps, for interpolation.
    Vec3 prevPos{0.0f}, curPos{0.0f};
    Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    bool interpolated = false;  // the transform shows an interpolated pose this frame
    btVector3 preLinVel{0, 0, 0}, preAngVel{0, 0, 0};  // before the step: impact speeds
    bool warned = false;
};

// Triangles copied into Bullet's layout and the BVH built over them, shared per mesh.
struct MeshData {
    std::shared_ptr<const CollisionMesh> source;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct PairKey {
    std::uint64_t a = 0, b = 0;  // collider instance ids, a < b
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct ContactPair {
    PairKey key;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // on a's side: normal points from b to a
    Vec3 impulse{0.0f};
    Vec3 relVelocity{0.0f};  // b's velocity minus a's
};

class OverlapFilter;

inline ObjRecord* RecordOf(const btCollisionObject* o) {
    return o ? static_cast<ObjRecord*>(o->getUserPointer()) : nullptr;
}

// Kinematic bodies read their pose from here; Bullet derives their velocity from it.
class KinematicMotion : public btMotionState {
public:
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {}
};

class WorldImpl {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();

    // Registration from the components.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void Add(WheelCollider& w);
    void Remove(WheelCollider& w);
    void AddListener(PhysicsStepListener& l);
    void RemoveListener(PhysicsStepListener& l);

    void Step(float dt);
    void Interpolate();
    void RestoreAfterFrame();
    // Builds what was added or edited; cheap when nothing changed.
    void Flush();
    void SyncTransforms();

    // Queries.
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, bool triggers,
                 const Rigidbody* ignore, RaycastHit* hit, std::vector<RaycastHit>* all);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, int mask,
                    bool triggers, const Rigidbody* ignore, RaycastHit& hit);
    std::vector<Collider*> Overlap(btConvexShape& shape, const btTransform& at, int mask,
                                   bool triggers, const Rigidbody* ignore, bool firstOnly);
    bool ColliderRaycast(const Collider& c, const Vec3& origin, const Vec3& dir, float maxDistance,
                         RaycastHit& hit);
    Bounds ColliderBounds(const Collider& c);
    // Bullet's rayTest, with boxes (alone or in a compound) hit exactly: its iterative
    // casts cost far more and drift by centimetres on the world's long boxes.
    void RayTest(const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& cb);
    // Which collider a Bullet object (and compound child or triangle) stands for.
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    Rigidbody* BodyOf(const btCollisionObject* obj) const;
    bool PassesQuery(const btCollisionObject* obj, int mask, bool triggers,
                     const Rigidbody* ignore) const;

    btRigidBody* BulletBody(const Rigidbody& rb) const;
    static std::uint64_t IdOf(const Collider& c);

    void MarkDirty(BodyState& bs) {
        bs.dirty = true;
        topologyDirty_ = true;
    }
    // Pose of t relative to a body's object, in the body's unscaled frame.
    RelPose RelativeTo(const Transform& t, const Transform* bodyTransform) const;

    bool LayersCollide(int a, int b) const { return (layerMasks_[a & 31] >> (b & 31)) & 1u; }
    void SetLayersCollide(int a, int b, bool on);

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::int64_t steps = 0;
    float fixedDt = 0.02f;

    btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
    const std::vector<BodyState*>& Bodies() const { return bodies_; }
    int ColliderCount() const { return static_cast<int>(colliders_.size()); }

    // One warning per object for refused non-finite values.
    static void WarnNonFinite(bool& warned, const std::string& what, const GameObject& go);

private:
    friend class OverlapFilter;
    void BuildCollider(ColliderState& cs);
    void BuildBody(BodyState& bs);
    void RemoveColliderObject(ColliderState& cs);
    void RemoveBodyObject(BodyState& bs);
    void Resolve(ColliderState& cs);
    BodyState* FindBodyFor(const Transform& t) const;
    void ApplyBodySettings(BodyState& bs, bool rebuildMass);
    void SyncIn(float dt);
    void WriteBack();
    void CollectEvents();
    void Deliver(const ContactPair& p, int kind);  // 0 enter, 1 stay, 2 exit
    void ExitPairsOf(const Collider& c);
    std::unique_ptr<btCollisionShape> MakeShape(ColliderState& cs, const Vec3& scale);
    std::shared_ptr<MeshData> MeshFor(const std::shared_ptr<const CollisionMesh>& m);
    void SetBodyObjectPose(BodyState& bs, const Vec3& p, const Quat& q, bool teleport);
    void CheckTeleport(BodyState& bs);
    void UpdateStatic(ColliderState& cs, bool force);

    PhysicsWorld& owner_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<OverlapFilter> filter_;

    std::vector<ColliderState*> colliders_;  // registration order
    std::vector<BodyState*> bodies_;
    std::vector<WheelCollider*> wheels_;
    std::vector<PhysicsStepListener*> listeners_;
    std::vector<std::unique_ptr<ColliderState>> colliderStore_;
    std::vector<std::unique_ptr<BodyState>> bodyStore_;
    std::unordered_map<const CollisionMesh*, std::weak_ptr<MeshData>> meshes_;
    std::unordered_map<const GameObject*, BodyState*> bodyByObject_;  // lookups only
    bool topologyDirty_ = true;
    // Bumped when an object enters or leaves the Bullet world, or a static one moves; and
    // when the broadphase bounds of bodies (and what rides on them) may have changed.
    std::uint64_t objectsVersion_ = 1, rayGridVersion_ = 0;
    std::uint64_t moversVersion_ = 1, placedVersion_ = 0;
    RayGrid rayGrid_;

    std::vector<ContactPair> pairs_;  // touching after the last step, sorted
    bool delivering_ = false;
    std::vector<ContactPair> pendingExits_;
    std::array<std::uint32_t, 32> layerMasks_;
};

}  // namespace kemudi::physics_detail
