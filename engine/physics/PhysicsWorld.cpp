#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WheelVehicle.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi {

// ---------------------------------------------------------------- the service

namespace {
// The current runtime's world, as last looked up: bodies and queries ask for it many times
// a step, and the runtime's service table is keyed by type name.
const Runtime* gLookedUpIn = nullptr;
// Valid together with gLookedUpIn: Get trusts the pair as long as the current runtime has the same
// address.
PhysicsWorld* gLookedUp = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() {
    // Clears the cache if it points here. Otherwise a later runtime placed at the same address
    // would match gLookedUpIn and Get would return a destroyed world.
    if (gLookedUp != this) return;
    gLookedUp = nullptr;
    gLookedUpIn = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    Runtime& rt = Runtime::Current();
    if (&rt != gLookedUpIn || !gLookedUp) {
        gLookedUp = &rt.Get<PhysicsWorld>();
        gLookedUpIn = &rt;
    }
    return *gLookedUp;
}
PhysicsWorld* PhysicsWorld::Find() {
    // Gives null when there is no runtime, so teardown code can ask for the world without one;
    // callers have to test the result.
    return Runtime::Exists() ? Runtime::Current().Find<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::Animate(float) { impl_->Interpolate(); }
void PhysicsWorld::EndFrame() { impl_->RestoreAfterFrame(); }
void PhysicsWorld::AddStepListener(PhysicsStepListener& l) { impl_->AddListener(l); }
void PhysicsWorld::RemoveStepListener(PhysicsStepListener& l) { impl_->RemoveListener(l); }
std::int64_t PhysicsWorld::StepCount() const { return impl_->steps; }
int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->Bodies().size()); }
int PhysicsWorld::ColliderCount() const { return impl_->ColliderCount(); }

namespace physics_detail {

namespace {

// Bullet's damping is v *= (1 - d)^dt; ours is v *= 1 - drag * dt per step.
float ToBulletDamping(float drag, float dt) {
    // Written as negated comparisons so that NaN also ends here and gives no damping.
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    // With drag 0.5 and dt 0.02, keep is 0.99 and the result is 1 - 0.99^50, about 0.395; Bullet's
    // (1 - 0.395)^0.02 gives back 0.99 per step. When drag * dt reaches 1, keep is 0 and the
    // damping is 1, which stops the body in one step.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

bool Finite(const Vec3& v) { return Vector3::IsFinite(v); }

// Volume of a collider's shape, to weigh it in the automatic centre of mass.
float Volume(const Collider& c, const Vec3& s) {
    // Mirrored objects have negative scale, so sizes are taken as absolute. The floor of 1e-6 in
    // each case keeps the sum of the weights above zero for a flat or empty shape, and BuildBody
    // divides by that sum.
    const Vec3 a = Abs(s);
    switch (c.ShapeKind()) {
        case Collider::Kind::Box: {
            const Vec3 sz = Abs(static_cast<const BoxCollider&>(c).size) * a;
            return std::max(1e-6f, sz.x * sz.y * sz.z);
        }
        case Collider::Kind::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).radius * MaxAbs(a);
            return std::max(1e-6f, 4.19f * r * r * r);
        }
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const float r = cap.radius * MaxAbs(a);
            // Weighs the capsule as a cylinder of its full height, a little more than its true
            // volume: radius 0.5 and height 2 give about 1.57. A height below two radii counts as
            // two radii, the sphere it then becomes.
            return std::max(1e-6f, 3.14159f * r * r * std::max(cap.height * MaxAbs(a), 2 * r));
        }
        case Collider::Kind::Mesh: return 1e-6f;
    }
    return 1e-6f;
}

// Copies the settings a shape depends on, so the record keeps the values it was built with. The
// scale is left for BuildCollider to fill in, as it depends on the attached body.
ShapeKey ParamsOf(const Collider& c) {
    ShapeKey k;
    k.kind = static_cast<int>(c.ShapeKind());
    k.trigger = c.isTrigger;
    switch (c.ShapeKind()) {
        case Collider::Kind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = b.center;
            k.size = b.size;
            break;
        }
        case Collider::Kind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            break;
        }
        case Collider::Kind::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            k.center = s.center;
            k.radius = s.radius;
            k.height = s.height;
            k.direction = s.direction;
            break;
        }
        case Collider::Kind::Mesh:
            k.mesh = static_cast<const MeshCollider&>(c).sharedMesh.get();
            break;
    }
    return k;
}

}  // namespace

// Decides which pairs of Bullet objects are worth a narrow-phase test.
class OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(WorldImpl& w) : world_(w) {}
    // Bullet asks this when two bounding boxes start to overlap, and false means the pair is never
    // stored. Answers are therefore kept as long as the overlap lasts; a change to layers or
    // detection does not reach a stored pair by itself.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        const ObjRecord* r0 = RecordOf(o0);
        const ObjRecord* r1 = RecordOf(o1);
        if (!r0 || !r1) return true;                         // query and sweep objects
        // Two colliders without a body both hold null here, so the first test keeps them from
        // counting as parts of one body.
        if (r0->body && r0->body == r1->body) return false;  // a body's own parts
        if (!world_.LayersCollide(r0->go->layer, r1->go->layer)) return false;
        const bool t0 = r0->kind == ObjKind::Trigger, t1 = r1->kind == ObjKind::Trigger;
        // A collider without a body always detects; one on a body follows the flag copied when
        // that body was built.
        auto detects = [](const ObjRecord* r) { return !r->body || r->body->detect; };
        if (!detects(r0) || !detects(r1)) return false;
        // Triggers report when either side moves with a body; solids need a dynamic side.
        if (t0 || t1) return r0->body != nullptr || r1->body != nullptr;
        // Static against static, static against kinematic and kinematic against kinematic are all
        // dropped, since nothing in such a pair could be pushed.
        auto dynamic = [](const ObjRecord* r) {
            return r->kind == ObjKind::Body && !r->body->kinematic;
        };
        return dynamic(r0) || dynamic(r1);
    }

private:
    WorldImpl& world_;
};

// ---------------------------------------------------------------- construction

namespace {
// A bouncy body bounces off a dead wall: the livelier side of a contact sets its bounce
// (Bullet multiplies the two, so nothing would bounce off the town's unmaterialled walls).
btScalar LivelierBounce(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}
}  // namespace

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner_(owner) {
    gCalculateCombinedRestitutionCallback = &LivelierBounce;
    // Bullet's pools of contact manifolds and pair algorithms start at 4096 each, about
    // 4.5 MB zeroed at every world's start; a scene here keeps a few hundred pairs in
    // contact, and past the pool Bullet takes more from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), config_.get());
    dynamics_->setGravity(ToBt(gravity));
    // Static colliders move only by hand; their bounds are refreshed then.
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<OverlapFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    layerMasks_.fill(0xffffffffu);
}

// Components can outlive the world, so each one's link back is cleared here; a later Remove then
// finds no state and returns. Bullet lets go of the objects before the stores that own them are
// emptied.
WorldImpl::~WorldImpl() {
    for (auto& bs : bodyStore_) {
        if (bs->body && bs->inWorld) dynamics_->removeRigidBody(bs->body.get());
        bs->rb->state_ = nullptr;
    }
    for (auto& cs : colliderStore_) {
        if (cs->object) dynamics_->removeCollisionObject(cs->object.get());
        cs->collider->state_ = nullptr;
    }
    for (auto* w : wheels_) w->registered_ = false;
    bodyStore_.clear();
    colliderStore_.clear();
}

std::uint64_t WorldImpl::IdOf(const Collider& c) { return c.InstanceId(); }

void WorldImpl::WarnNonFinite(bool& warned, const std::string& what, const GameObject& go) {
    if (warned) return;
    warned = true;
    Log::Warning("physics: non-finite " + what + " on '" + go.name + "' refused");
}

void WorldImpl::SetLayersCollide(int a, int b, bool on) {
    // Layers wrap into 0..31, so 33 acts as 1 and the shift and the array index stay in range.
    a &= 31;
    b &= 31;
    if (on) {
        // Both directions are written, which keeps the table symmetric: the filter gets the same
        // answer whichever object comes first.
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    } else {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    }
}

// ---------------------------------------------------------------- registration

void WorldImpl::Add(Collider& c) {
    // Registering twice does nothing. No Bullet object is made here; the shape is built in Flush,
    // so several colliders added together cause one rebuild of their body.
    if (c.state_) return;
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &c;
    cs->transform = &c.transform();
    cs->id = c.InstanceId();
    c.state_ = cs.get();
    colliders_.push_back(cs.get());
    colliderStore_.push_back(std::move(cs));
    topologyDirty_ = true;
}

// Unlike Add, this acts at once, because the component may be destroyed right after. Open contact
// pairs are ended first, while the state they refer to still exists.
void WorldImpl::Remove(Collider& c) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    ExitPairsOf(c);
    if (BodyState* b = cs->attached) {
        // The list is chosen by the flag stored in the key, not by c.isTrigger: the user may have
        // switched that since the collider was filed.
        auto& list = cs->key.trigger ? b->triggers : b->solids;
        list.erase(std::remove(list.begin(), list.end(), cs), list.end());
        // Take the shape out of the compound at once, so nothing points at it.
        if (!cs->key.trigger && cs->childIndex >= 0 && b->shape &&
            b->shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            static_cast<btCompoundShape*>(b->shape.get())->removeChildShape(cs->shape.get());
        }
        // The mass distribution and centre of mass still include the lost part until the body is
        // rebuilt.
        b->dirty = true;
    }
    RemoveColliderObject(*cs);
    // Has to come before the erase below, which frees the state.
    c.state_ = nullptr;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), cs), colliders_.end());
    colliderStore_.erase(std::remove_if(colliderStore_.begin(), colliderStore_.end(),
                                        [&](auto& p) { return p.get() == cs; }),
                         colliderStore_.end());
    topologyDirty_ = true;
}

// Only the record and the lookup entry are made here; Flush sees a state without a Bullet body and
// builds it.
void WorldImpl::Add(Rigidbody& rb) {
    if (rb.state_) return;
    auto bs = std::make_unique<BodyState>();
    bs->rb = &rb;
    bs->id = rb.InstanceId();
    bs->record.kind = ObjKind::Body;
    bs->record.body = bs.get();
    bs->record.go = &rb.gameObject();
    rb.state_ = bs.get();
    bodies_.push_back(bs.get());
    bodyStore_.push_back(std::move(bs));
    // FindBodyFor searches this map by game object, so the entry must exist before the colliders
    // are resolved again.
    bodyByObject_[&rb.gameObject()] = rb.state_;
    // Colliders below may now belong to it, and wheels need their body.
    for (auto* cs : colliders_) cs->needsResolve = true;
    topologyDirty_ = true;
}

// The Bullet body goes first, as its compound still points at the shapes of the solids. Those
// colliders are then detached and marked dirty, and the next Flush attaches them to a body further
// up or makes them static.
void WorldImpl::Remove(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    RemoveBodyObject(*bs);
    for (auto* cs : bs->solids) {
        cs->attached = nullptr;
        cs->childIndex = -1;
        cs->dirty = true;
    }
    for (auto* cs : bs->triggers) {
        cs->attached = nullptr;
        cs->record.body = nullptr;  // still in the broadphase until rebuilt: it must not read bs
        cs->dirty = true;
    }
    for (auto* cs : colliders_) cs->needsResolve = true;
    // Erases the entry only if it is still this body's; another Rigidbody registered on the same
    // object may have replaced it.
    if (auto it = bodyByObject_.find(&rb.gameObject());
        it != bodyByObject_.end() && it->second == bs)
        bodyByObject_.erase(it);
    rb.state_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), bs), bodies_.end());
    bodyStore_.erase(std::remove_if(bodyStore_.begin(), bodyStore_.end(),
                                    [&](auto& p) { return p.get() == bs; }),
                     bodyStore_.end());
    topologyDirty_ = true;
}

void WorldImpl::Add(WheelCollider& w) {
    if (w.registered_) return;
    w.registered_ = true;
    wheels_.push_back(&w);
    // Only its own body needs rebuilding; a body added later collects its wheels itself.
    if (BodyState* b = FindBodyFor(w.transform())) MarkDirty(*b);
}

// Clears the contact results too, so a disabled wheel does not go on reporting ground it no longer
// touches.
void WorldImpl::Remove(WheelCollider& w) {
    if (!w.registered_) return;
    w.registered_ = false;
    w.grounded_ = false;
    w.hit_ = WheelHit{};
    wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), &w), wheels_.end());
    // Searches every body instead of walking up from the wheel, because the wheel may have been
    // moved to another parent since it was collected.
    for (auto* b : bodies_) {
        auto it = std::find(b->wheels.begin(), b->wheels.end(), &w);
        if (it != b->wheels.end()) {
            b->wheels.erase(it);
            // The vehicle gets the shortened list now; waiting for the rebuild would leave it with
            // a wheel that may be gone.
            if (b->vehicle) b->vehicle->SetWheels(b->wheels);
            b->dirty = true;
        }
    }
    topologyDirty_ = true;
}

void WorldImpl::AddListener(PhysicsStepListener& l) {
    // A listener is held once however often it is added, and listeners keep the order in which
    // they were first added.
    if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end())
        listeners_.push_back(&l);
}
void WorldImpl::RemoveListener(PhysicsStepListener& l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &l), listeners_.end());
}

btRigidBody* WorldImpl::BulletBody(const Rigidbody& rb) const {
    // Null also for a registered body that Flush has not built yet.
    return rb.state_ ? rb.state_->body.get() : nullptr;
}

// ---------------------------------------------------------------- building

BodyState* WorldImpl::FindBodyFor(const Transform& t) const {
    // Starts at the transform itself, so a body on the same object wins over one on a parent, and
    // the nearest parent wins over those above it.
    for (const Transform* p = &t; p; p = p->Parent())
        if (auto it = bodyByObject_.find(&p->gameObject()); it != bodyByObject_.end())
            return it->second;
    return nullptr;
}

// Scales multiply axis by axis without shear. For a child at local (1, 0, 0) under a body scaled
// by 2, the loop gives (1, 0, 0) and the last step (2, 0, 0). With a null bodyT the walk runs to
// the root and the result is a world pose.
RelPose WorldImpl::RelativeTo(const Transform& t, const Transform* bodyT) const {
    // Local poses composed up to (not including) the body's transform, then the body's
    // own scale, so the result is in the body's unscaled frame.
    RelPose r;
    const Transform* p = &t;
    for (; p && p != bodyT; p = p->Parent()) {
        const Vec3 ls = p->LocalScale();
        r.pos = p->LocalPosition() + p->LocalRotation() * (ls * r.pos);
        r.rot = p->LocalRotation() * r.rot;
        r.scale = ls * r.scale;
    }
    if (bodyT) {
        const Vec3 bsc = bodyT->LossyScale();
        r.pos *= bsc;
        r.scale *= bsc;
    }
    return r;
}

// Shares one Bullet mesh between all colliders that use the same source. The cache holds weak
// pointers, so the data goes with its last collider. Returns null for missing or empty data, a
// non-finite vertex or an index outside the vertices.
std::shared_ptr<MeshData> WorldImpl::MeshFor(const std::shared_ptr<const CollisionMesh>& m) {
    if (!m || m->indices.size() < 3 || m->vertices.empty()) return nullptr;
    if (auto it = meshes_.find(m.get()); it != meshes_.end())
        if (auto d = it->second.lock(); d && d->source == m) return d;
    auto d = std::make_shared<MeshData>();
    // Keeps the source alive with the data, so its address, which is the cache key, cannot be
    // taken by another mesh meanwhile.
    d->source = m;
    for (const Vec3& v : m->vertices) {
        if (!Finite(v)) return nullptr;
        d->vertices.insert(d->vertices.end(), {v.x, v.y, v.z});
    }
    // Left-over indices are dropped: 8 indices make 2 triangles and the last 2 are ignored.
    const size_t tris = m->indices.size() / 3;
    for (size_t i = 0; i < tris * 3; ++i) {
        if (m->indices[i] >= m->vertices.size()) return nullptr;
        d->indices.push_back(static_cast<int>(m->indices[i]));
    }
    // Bullet reads these arrays in place and copies nothing, so both vectors must be complete
    // before this line and unchanged after it.
    d->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(tris), d->indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m->vertices.size()), d->vertices.data(),
        3 * static_cast<int>(sizeof(float)));
    d->shape = std::make_unique<btBvhTriangleMeshShape>(d->array.get(), true);
    meshes_[m.get()] = d;
    return d;
}

// Returns null when no shape can be made, which BuildCollider turns into an excluded collider.
// Sizes and scales are made positive, so a mirrored object gets the same shape as a plain one.
std::unique_ptr<btCollisionShape> WorldImpl::MakeShape(ColliderState& cs, const Vec3& scale) {
    const Collider& c = *cs.collider;
    const Vec3 s = Abs(scale);
    cs.inner.reset();
    cs.mesh.reset();
    switch (c.ShapeKind()) {
        case Collider::Kind::Box: {
            const Vec3 size = Abs(static_cast<const BoxCollider&>(c).size);
            if (!Finite(size)) return nullptr;
            // Half extents are at least 1 mm, so a box flattened on one axis still has some
            // thickness.
            const Vec3 half = glm::max(size * s * 0.5f, Vec3(1e-3f));
            // Bullet's ray tests lose boxes this large; ground that big wants a mesh.
            if (std::max({half.x, half.y, half.z}) > 900.0f && !cs.warned) {
                cs.warned = true;
                Log::Warning("physics: box collider on '" + c.gameObject().name +
                             "' is over 1800 m; rays may miss it, use a mesh collider");
            }
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet's usual margin of 0.04 would exceed a thin box: a half extent of 0.02 gets a
            // margin of 0.01 instead.
            box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case Collider::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis of the scale sets its radius.
            const float r = std::fabs(static_cast<const SphereCollider&>(c).radius) * MaxAbs(s);
            if (!std::isfinite(r)) return nullptr;
            return std::make_unique<btSphereShape>(std::max(r, 1e-3f));
        }
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int d = std::clamp(cap.direction, 0, 2);
            const float axisScale = s[d];
            // The radius follows the larger scale of the two axes across the capsule; for
            // direction 1 those are z and x.
            const float across = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
            const float r = std::max(std::fabs(cap.radius) * across, 1e-3f);
            // Bullet wants the length between the cap centres. Radius 0.5 and height 2 give 1; a
            // height below two radii gives 0, which is a sphere.
            const float h = std::max(std::fabs(cap.height) * axisScale - 2 * r, 0.0f);
            if (!std::isfinite(r) || !std::isfinite(h)) return nullptr;
            if (d == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case Collider::Kind::Mesh: {
            cs.mesh = MeshFor(static_cast<const MeshCollider&>(c).sharedMesh);
            if (!cs.mesh) return nullptr;
            // The wrapper adds the scale, so colliders of different sizes share one triangle tree;
            // cs.mesh keeps that tree alive.
            return std::make_unique<btScaledBvhTriangleMeshShape>(cs.mesh->shape.get(), ToBt(s));
        }
    }
    return nullptr;
}

void WorldImpl::RemoveColliderObject(ColliderState& cs) {
    if (cs.object) {
        dynamics_->removeCollisionObject(cs.object.get());
        cs.object.reset();
        ++objectsVersion_;
    }
}

// The velocities are saved before the body goes, and BuildBody gives them to its successor, so a
// rebuild does not stop a moving object. The vehicle and the body are destroyed before the shape
// and motion state that the body points to.
void WorldImpl::RemoveBodyObject(BodyState& bs) {
    bs.vehicle.reset();
    if (bs.body) {
        bs.linVel = ToVec(bs.body->getLinearVelocity());
        bs.angVel = ToVec(bs.body->getAngularVelocity());
        if (bs.inWorld) {
            dynamics_->removeRigidBody(bs.body.get());
            ++objectsVersion_;
        }
        bs.body.reset();
    }
    bs.inWorld = false;
    bs.shape.reset();
    bs.motion.reset();
}

// Files the collider under the body it now belongs to, as a solid or a trigger. If neither has
// changed it is not marked dirty, so a needless check costs no rebuild. Both the old and the new
// body are marked, as both change shape.
void WorldImpl::Resolve(ColliderState& cs) {
    Collider& c = *cs.collider;
    BodyState* b = FindBodyFor(c.transform());
    const bool trigger = c.isTrigger;
    if (b != cs.attached || trigger != cs.key.trigger) {
        if (BodyState* old = cs.attached) {
            // The stored flag tells which list it is in now; key.trigger takes the new value only
            // at the end.
            auto& list = cs.key.trigger ? old->triggers : old->solids;
            list.erase(std::remove(list.begin(), list.end(), &cs), list.end());
            old->dirty = true;
        }
        cs.attached = b;
        cs.childIndex = -1;
        cs.dirty = true;
        if (b) {
            auto& list = trigger ? b->triggers : b->solids;
            auto at =
                std::lower_bound(list.begin(), list.end(), &cs,
                                 [](ColliderState* x, ColliderState* y) { return x->id < y->id; });
            list.insert(at, &cs);
            b->dirty = true;
        }
    }
    cs.key.trigger = trigger;
}

// Ends in one of three ways: excluded for want of a shape, a bare shape for the body's compound to
// pick up, or a Bullet object of its own for a static collider or a trigger.
void WorldImpl::BuildCollider(ColliderState& cs) {
    Collider& c = *cs.collider;
    Transform& t = c.transform();
    RemoveColliderObject(cs);
    ShapeKey key = ParamsOf(c);
    key.scale = cs.attached ? RelativeTo(t, &cs.attached->rb->transform()).scale : t.LossyScale();
    // NaN or infinity is replaced by neutral values here, before it can reach a shape or a Bullet
    // transform.
    if (!Finite(key.scale) || !Finite(key.center)) {
        WarnNonFinite(cs.warned, "collider size", c.gameObject());
        key.scale = Vec3(1.0f);
        key.center = Vec3(0.0f);
    }
    cs.key = key;
    cs.excluded = false;
    cs.shape = MakeShape(cs, key.scale);
    if (!cs.shape) {
        cs.excluded = true;
        if (!cs.warned) {
            cs.warned = true;
            Log::Warning("physics: collider on '" + c.gameObject().name + "' has no usable shape");
        }
        return;
    }
    const bool solidChild = cs.attached && !key.trigger;
    if (solidChild) {
        // The test is attachment, not motion, so a kinematic body leaves out its solid mesh as
        // well. A mesh trigger does not come this way.
        if (c.ShapeKind() == Collider::Kind::Mesh) {
            cs.excluded = true;
            if (!cs.warned) {
                cs.warned = true;
                Log::Warning("physics: mesh collider on moving body '" + c.gameObject().name +
                             "' is left out; use convex colliders on bodies");
            }
        }
        // The shape was just replaced, so the body's compound has to be rebuilt around the new
        // one; Flush does that after all colliders are built.
        if (cs.attached) cs.attached->dirty = true;
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cs.shape.get());
    int flags = 0;
    // Contacts are still found, but the solver applies no push.
    if (key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |=
        cs.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(flags);
    if (c.material) {
        obj->setFriction(c.material->dynamicFriction);
        obj->setRestitution(c.material->bounciness);
    } else {
        obj->setFriction(0.6f);
    }
    // The record must be filled before the object is added below: adding it starts the overlap
    // search, and OverlapFilter reads these fields through the user pointer.
    cs.record.kind = key.trigger ? ObjKind::Trigger : ObjKind::Static;
    cs.record.collider = &cs;
    cs.record.body = cs.attached;
    cs.record.go = &c.gameObject();
    obj->setUserPointer(&cs.record);
    if (cs.attached) {
        cs.rel = RelativeTo(t, &cs.attached->rb->transform());
        const Transform& bt = cs.attached->rb->transform();
        const Quat r = bt.Rotation() * cs.rel.rot;
        const Vec3 p =
            bt.Position() + bt.Rotation() * (cs.rel.pos + cs.rel.rot * (cs.rel.scale * key.center));
        obj->setWorldTransform(ToBt(p, r));
        // A trigger on a body moves with it and must not fall asleep; a static one, below, starts
        // asleep.
        obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
        obj->setWorldTransform(ToBt(t.TransformPoint(key.center), t.Rotation()));
        obj->setActivationState(ISLAND_SLEEPING);
    }
    cs.seenVersion = t.Version();
    cs.object = std::move(obj);
    // The groups let everything through, because with a filter callback set Bullet asks that
    // instead.
    dynamics_->addCollisionObject(cs.object.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
    ++objectsVersion_;
}

// Builds the body anew from its current settings and the shapes of its solids, so BuildCollider
// must have run for those first. Pose comes from the transform, velocity from the body it
// replaces.
void WorldImpl::BuildBody(BodyState& bs) {
    Rigidbody& rb = *bs.rb;
    Transform& t = rb.transform();
    RemoveBodyObject(bs);
    bs.dirty = false;

    float mass = rb.mass;
    if (!std::isfinite(mass) || mass <= 0) {
        if (!std::isfinite(mass)) WarnNonFinite(bs.warned, "mass", rb.gameObject());
        // An unusable mass falls back to the last good one, or to 1 for a body that never had one.
        mass = bs.mass > 0 ? bs.mass : 1.0f;
    }
    // These copies are what ApplyBodySettings compares with later to notice a change made by the
    // user.
    bs.mass = mass;
    bs.kinematic = rb.isKinematic;
    bs.detect = rb.detectCollisions;
    bs.gravity = rb.useGravity;
    bs.drag = rb.drag;
    bs.angularDrag = rb.angularDrag;
    bs.constraints = rb.constraints;
    bs.ccd = rb.collisionDetection;
    bs.scale = t.LossyScale();

    // Compound children and the automatic centre of mass.
    std::vector<ColliderState*> parts;
    Vec3 centroid(0.0f);
    float volume = 0;
    for (auto* cs : bs.solids) {
        if (cs->excluded || !cs->shape) continue;
        cs->rel = RelativeTo(cs->collider->transform(), &t);
        const Vec3 c = cs->rel.pos + cs->rel.rot * (cs->rel.scale * cs->key.center);
        // Weights each part's centre by volume: volumes 1 at x = 0 and 3 at x = 4 put the centroid
        // at x = 3.
        const float v = Volume(*cs->collider, cs->rel.scale);
        centroid += c * v;
        volume += v;
        parts.push_back(cs);
    }
    if (volume > 0) centroid /= volume;
    bs.com = bs.autoCom ? centroid : bs.comSet * bs.scale;

    btVector3 inertia(0, 0, 0);
    if (parts.empty()) {
        bs.shape = std::make_unique<btEmptyShape>();
        // A body without solids still needs inertia to turn; mass / 6 is that of a solid cube with
        // 1 m sides.
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    } else {
        // Above 8 parts the compound gets its own bounding box tree; below that, testing each
        // child is cheap enough.
        auto compound = std::make_unique<btCompoundShape>(parts.size() > 8);
        int index = 0;
        for (auto* cs : parts) {
            // Bullet takes the origin of a body as its centre of mass, so the children are shifted
            // back by it and the pose below is shifted forward by the same amount.
            const Vec3 c = cs->rel.pos + cs->rel.rot * (cs->rel.scale * cs->key.center) - bs.com;
            compound->addChildShape(ToBt(c, cs->rel.rot), cs->shape.get());
            cs->childIndex = index++;
        }
        compound->calculateLocalInertia(mass, inertia);
        bs.shape = std::move(compound);
    }
    for (auto* cs : bs.solids)
        if (std::find(parts.begin(), parts.end(), cs) == parts.end()) cs->childIndex = -1;

    const btTransform pose = ToBt(t.Position() + t.Rotation() * bs.com, t.Rotation());
    btMotionState* ms = nullptr;
    // Bullet reads the pose of a kinematic body from its motion state, so it gets one; a dynamic
    // body has none.
    if (bs.kinematic) {
        auto km = std::make_unique<KinematicMotion>();
        km->pose = pose;
        ms = km.get();
        bs.motion = std::move(km);
    }
    btRigidBody::btRigidBodyConstructionInfo ci(bs.kinematic ? 0.0f : mass, ms, bs.shape.get(),
                                                bs.kinematic ? btVector3(0, 0, 0) : inertia);
    ci.m_startWorldTransform = pose;
    ci.m_linearDamping = ToBulletDamping(bs.drag, fixedDt);
    ci.m_angularDamping = ToBulletDamping(bs.angularDrag, fixedDt);
    ci.m_friction = 0.6f;
    // A Bullet body has a single friction and bounciness, so the first part with a material, the
    // one with the lowest id, decides for the whole body.
    for (auto* cs : parts)
        if (cs->collider->material) {
            ci.m_friction = cs->collider->material->dynamicFriction;
            ci.m_restitution = cs->collider->material->bounciness;
            break;
        }
    ci.m_linearSleepingThreshold = 0.1f;
    ci.m_angularSleepingThreshold = 0.1f;
    bs.body = std::make_unique<btRigidBody>(ci);
    btRigidBody& body = *bs.body;
    body.setUserPointer(&bs.record);
    if (bs.kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    ApplyBodySettings(bs, false);
    dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bs.inWorld = true;
    ++objectsVersion_;
    // Has to follow addRigidBody, which gives a dynamic body the world's gravity.
    if (!bs.gravity) body.setGravity(btVector3(0, 0, 0));
    if (!bs.kinematic) {
        body.setLinearVelocity(ToBt(bs.linVel));
        body.setAngularVelocity(ToBt(bs.angVel));
    }
    if (bs.sleepRequested) {
        body.setActivationState(ISLAND_SLEEPING);
        bs.sleepRequested = false;
    }
    bs.seenVersion = t.Version();
    // Both interpolation poses start equal, so the rebuilt body is not blended from an old
    // position.
    bs.prevPos = bs.curPos = t.Position();
    bs.prevRot = bs.curRot = t.Rotation();

    // Wheels attached to this body, in creation order.
    bs.wheels.clear();
    for (auto* w : wheels_)
        if (FindBodyFor(w->transform()) == &bs) bs.wheels.push_back(w);
    std::sort(bs.wheels.begin(), bs.wheels.end(),
              [](WheelCollider* a, WheelCollider* b) { return a->InstanceId() < b->InstanceId(); });
    if (!bs.wheels.empty()) {
        bs.vehicle = std::make_unique<WheelVehicle>(*this, bs);
        bs.vehicle->SetWheels(bs.wheels);
    }
    for (auto* cs : bs.triggers) cs->dirty = true;
    // A rebuild started by ApplyBodySettings runs outside Flush; without this flag the next Flush
    // would return early and leave the triggers at the old pose.
    if (!bs.triggers.empty()) topologyDirty_ = true;
}

// Per-step settings that Bullet can take without rebuilding the body.
void WorldImpl::ApplyBodySettings(BodyState& bs, bool fromStep) {
    Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    if (fromStep) {
        // These two decide the mass, the flags and the pairs the filter accepts, so the body is
        // built again; that build calls back here with fromStep false.
        if (rb.isKinematic != bs.kinematic || rb.detectCollisions != bs.detect) {
            BuildBody(bs);
            return;
        }
        if (rb.mass != bs.mass && !bs.kinematic) {
            // Zero or a negative mass is ignored and the previous one stays in force.
            if (std::isfinite(rb.mass) && rb.mass > 0) {
                btVector3 inertia(1, 1, 1);
                if (bs.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
                    inertia *= rb.mass / 6.0f;
                else
                    bs.shape->calculateLocalInertia(rb.mass, inertia);
                body.setMassProps(rb.mass, inertia);
                body.updateInertiaTensor();
                bs.mass = rb.mass;
            } else if (!std::isfinite(rb.mass)) {
                WarnNonFinite(bs.warned, "mass", rb.gameObject());
            }
        }
        if (rb.useGravity != bs.gravity) {
            bs.gravity = rb.useGravity;
            body.setGravity(bs.gravity ? dynamics_->getGravity() : btVector3(0, 0, 0));
            // A sleeping body would not notice the change of gravity.
            body.activate();
        }
        if (rb.drag != bs.drag || rb.angularDrag != bs.angularDrag) {
            bs.drag = rb.drag;
            bs.angularDrag = rb.angularDrag;
        } else if (rb.constraints == bs.constraints && rb.collisionDetection == bs.ccd) {
            return;
        }
        bs.constraints = rb.constraints;
        bs.ccd = rb.collisionDetection;
    }
    body.setDamping(ToBulletDamping(bs.drag, fixedDt), ToBulletDamping(bs.angularDrag, fixedDt));
    const unsigned f = bs.constraints;
    // A factor of 0 cancels motion on that world axis, 1 leaves it free.
    body.setLinearFactor(btVector3((f & Freeze::kPositionX) ? 0 : 1,
                                   (f & Freeze::kPositionY) ? 0 : 1,
                                   (f & Freeze::kPositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((f & Freeze::kRotationX) ? 0 : 1,
                                    (f & Freeze::kRotationY) ? 0 : 1,
                                    (f & Freeze::kRotationZ) ? 0 : 1));
    if (bs.ccd == CollisionDetection::Continuous && bs.shape) {
        btVector3 mn, mx;
        bs.shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = (mx - mn) * 0.5f;
        // Scales the sweep to the thinnest side: a half extent of 0.5 m starts sweeping above 0.25
        // m of motion per step, with a sphere of radius 0.4 m. The floor of 0.05 keeps thin or
        // empty shapes from a threshold near zero.
        const float smallest = std::max(0.05f, std::min({ext.x(), ext.y(), ext.z()}));
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        // A zero threshold turns the sweep off in Bullet.
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
}

// Brings Bullet up to date with everything marked since the last call, and returns at once if
// nothing was. The order matters: attachments settle first, then the shapes that depend on them,
// then the bodies that gather those shapes.
void WorldImpl::Flush() {
    if (!topologyDirty_) return;
    // Cleared before the work, since BuildBody may set it again.
    topologyDirty_ = false;
    for (auto* cs : colliders_) {
        if (!cs->dirty && !cs->needsResolve) continue;
        cs->needsResolve = false;
        Resolve(*cs);
    }
    for (auto* cs : colliders_) {
        if (!cs->dirty) continue;
        // Cleared before building, so that the loop after the bodies sees just the triggers
        // BuildBody marks again.
        cs->dirty = false;
        BuildCollider(*cs);
    }
    for (auto* bs : bodies_)
        if (bs->dirty || !bs->body) BuildBody(*bs);
    // Triggers that move with a rebuilt body take its new pose.
    for (auto* cs : colliders_)
        if (cs->dirty) {
            cs->dirty = false;
            BuildCollider(*cs);
        }
}

}  // namespace physics_detail
}  // namespace kemudi
