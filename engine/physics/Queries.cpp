// Ray, sphere and overlap queries, and the world settings, through Bullet.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi {

// A hit whose collider is null gives null here, so a caller can ask without first checking whether
// the query found something.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

namespace physics_detail {

namespace {

// The cut also turns an infinite maxDistance into a finite one. Without it the ray's end, origin +
// d * length, would be infinite.
constexpr float kFarthest = 1e5f;         // rays and sweeps are cut here
// Compared with distances in world units, not with Bullet's 0..1 fractions.
constexpr float kInsideDistance = 1e-5f;  // Bullet reports a cast from inside at 0

// The shift is done on an unsigned value and the layer is held to 0..31, so the shift count stays
// in range. With mask 0x100, layer 8 gives 1 and passes, layer 7 gives 2, whose low bit is 0, and
// fails; mask -1 passes all 32 layers.
bool InMask(int mask, const Collider& c) {
    return (static_cast<unsigned>(mask) >> (c.gameObject().layer & 31)) & 1u;
}

// Latched by the first refused query, so bad input repeated in each frame logs one line and not a
// flood.
bool gWarnedQuery = false;
// Only NaN is refused for maxDistance: infinity is a valid way to ask for no limit, since the
// casts cut it at kFarthest. A caller for whom infinity makes no sense, such as a radius, must
// test that itself.
bool QueryInputOk(const Vec3& origin, const Vec3& dir, float maxDistance) {
    if (Vector3::IsFinite(origin) && Vector3::IsFinite(dir) && !std::isnan(maxDistance))
        return true;
    if (!gWarnedQuery) {
        gWarnedQuery = true;
        Log::Warning("physics: query with non-finite input refused");
    }
    return false;
}

// Keeps at most one entry per collider, the nearest. A mesh crossed at 3 and then at 2 ends as a
// single hit at 2; a later one at 5 is dropped. The scan is linear in the number of colliders
// gathered so far.
void Consider(std::vector<RaycastHit>& all, const RaycastHit& h) {
    for (auto& e : all)
        if (e.collider == h.collider) {
            if (h.distance < e.distance) e = h;
            return;
        }
    all.push_back(h);
}

void SortHits(std::vector<RaycastHit>& hits) {
    // Equal distances fall back to the instance id, so the order does not depend on the order in
    // which objects were visited. The comparison reads the collider, so hits without one must not
    // get into the list.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->InstanceId() < b.collider->InstanceId();
    });
}

}  // namespace

// The test by object, made before any shape is looked at. An object with no record is not ours and
// is refused.
bool WorldImpl::PassesQuery(const btCollisionObject* obj, int mask, bool triggers,
                            const Rigidbody* ignore) const {
    const ObjRecord* r = RecordOf(obj);
    if (!r) return false;
    if (ignore && r->body && r->body->rb == ignore) return false;
    if (r->kind == ObjKind::Trigger && !triggers) return false;
    // A body is let through whatever its layer, because its compound children may stand for
    // colliders on different layers. The layer is tested later, in the result callbacks, once the
    // child that was hit is known.
    if (r->kind != ObjKind::Body && !InMask(mask, *r->collider->collider)) return false;
    return true;
}

namespace {

// The collider a cast reached at this distance: null when the cast started inside it (Bullet
// reports that at 0) or the object is not ours; a compound child stands for its own collider.
Collider* CastHit(const WorldImpl& w, const btCollisionObject* obj,
                  const btCollisionWorld::LocalShapeInfo* shape, float distance, int& index) {
    const ObjRecord* rec = RecordOf(obj);
    if (!rec || distance < kInsideDistance) return nullptr;
    // Bullet uses this one field for a mesh triangle and, in a compound, for the child's number;
    // -1 means that it gave neither.
    index = shape ? shape->m_triangleIndex : -1;
    // Only for a body does the index choose a compound child. For the other kinds it may be a
    // triangle number, which would be wrong as a child, so -1 is passed.
    return w.ColliderOf(obj, rec->kind == ObjKind::Body ? index : -1);
}

// Reads the record without a null check, so call it only after CastHit has returned a collider,
// which proves that the record exists.
bool IsBodyCollider(const btCollisionObject* obj) { return RecordOf(obj)->kind == ObjKind::Body; }

// A normal is a direction, so only the rotation of the object is applied, not its position.
Vec3 WorldNormal(const btCollisionObject* obj, const btVector3& n, bool normalInWorld) {
    return Vector3::Normalized(ToVec(normalInWorld ? n : obj->getWorldTransform().getBasis() * n));
}

// Shared by rays: filters by object, then by the collider a compound child stands for.
struct RayQuery : btCollisionWorld::RayResultCallback {
    const WorldImpl& w;
    int mask;
    bool triggers;
    const Rigidbody* ignore;
    const Collider* only = nullptr;  // a single collider's own ray test
    btVector3 from, to;
    // Turns Bullet's hit fractions into distances: a fraction of 0.25 on a ray of length 100 is a
    // hit at 25. It must be the length from `from` to `to`.
    float length;
    // When set, hits are gathered here and `best` and `has` stay untouched; otherwise `best` means
    // something only once `has` is true.
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;
    bool has = false;

    RayQuery(const WorldImpl& world, int m, bool t, const Rigidbody* ig, const btVector3& f,
             const btVector3& e, float len)
        : w(world), mask(m), triggers(t), ignore(ig), from(f), to(e), length(len) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // spheres, capsules
                                                                           // (boxes: RayTest)
    }

    // In the single-collider mode the mask, the trigger setting and the ignored body are not
    // consulted; addSingleResult then drops hits on other colliders.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (only) return w.ColliderOf(obj, -1) != nullptr;
        return w.PassesQuery(obj, mask, triggers, ignore);
    }

    // The returned value is the fraction beyond which Bullet may stop looking. A rejected hit
    // returns the current one unchanged, so what lies behind the rejected collider can still be
    // found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btCollisionObject* obj = r.m_collisionObject;
        // A ray that starts inside a collider does not report it.
        int index = -1;
        Collider* c = CastHit(w, obj, r.m_localShapeInfo, r.m_hitFraction * length, index);
        if (!c) return m_closestHitFraction;
        if (only && c != only) return m_closestHitFraction;
        // The layer test that PassesQuery left open for bodies, now made on the collider that was
        // really hit.
        if (!only && IsBodyCollider(obj) && !InMask(mask, *c)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = w.BodyOf(obj);
        h.distance = r.m_hitFraction * length;
        h.point = ToVec(from.lerp(to, r.m_hitFraction));
        h.normal = WorldNormal(obj, r.m_hitNormalLocal, normalInWorld);
        if (c->ShapeKind() == Collider::Kind::Mesh) h.triangleIndex = index;
        // The closest fraction is left as it was: shortening the ray here would hide the colliders
        // farther along, which this mode must also report.
        if (all) {
            Consider(*all, h);
            return m_closestHitFraction;
        }
        if (!has || h.distance < best.distance) best = h;
        has = true;
        // Shortens the ray for the rest of the walk. After a hit at fraction 0.25, a box entered
        // at 0.4 is dropped in RayWalk::Offer without reaching this callback.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = obj;
        return r.m_hitFraction;
    }
};

// The counterpart of RayQuery for a moving sphere. It has the same two-stage layer test but keeps
// only the nearest hit.
struct SweepQuery : btCollisionWorld::ConvexResultCallback {
    const WorldImpl& w;
    int mask;
    bool triggers;
    const Rigidbody* ignore;
    float length;
    RaycastHit best;
    bool has = false;

    SweepQuery(const WorldImpl& world, int m, bool t, const Rigidbody* ig, float len)
        : w(world), mask(m), triggers(t), ignore(ig), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return w.PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                             triggers, ignore);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btCollisionObject* obj = r.m_hitCollisionObject;
        // Nor does a sphere that starts overlapping one.
        int index = -1;
        Collider* c = CastHit(w, obj, r.m_localShapeInfo, r.m_hitFraction * length, index);
        if (!c) return m_closestHitFraction;
        if (IsBodyCollider(obj) && !InMask(mask, *c)) return m_closestHitFraction;
        const float d = r.m_hitFraction * length;
        // At equal distance the first hit reported stays.
        if (has && d >= best.distance) return m_closestHitFraction;
        // Starts from an empty hit, so a triangle index set by an earlier, farther mesh does not
        // survive when a nearer collider of another kind replaces it.
        best = RaycastHit{};
        best.collider = c;
        best.rigidbody = w.BodyOf(obj);
        best.distance = d;
        best.point = ToVec(r.m_hitPointLocal);
        best.normal = WorldNormal(obj, r.m_hitNormalLocal, normalInWorld);
        if (c->ShapeKind() == Collider::Kind::Mesh) best.triangleIndex = index;
        has = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Gathers the colliders a resting probe touches. ProbeWalk feeds it through Found for boxes it has
// tested itself; Bullet's contact tests feed it through addSingleResult.
struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const WorldImpl& w;
    const btCollisionObject* self;
    int mask;
    bool triggers;
    const Rigidbody* ignore;
    bool firstOnly;
    std::vector<Collider*> found;

    OverlapQuery(const WorldImpl& world, const btCollisionObject* s, int m, bool t,
                 const Rigidbody* ig, bool first)
        : w(world), self(s), mask(m), triggers(t), ignore(ig), firstOnly(first) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // For a yes or no question one collider is enough, so after the first the remaining
        // objects are refused before their costly test.
        if (firstOnly && !found.empty()) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return obj != self && w.PassesQuery(obj, mask, triggers, ignore);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports pairs that are close but still apart, with a positive distance.
        // Those are not overlaps; exact contact at 0 counts.
        if (cp.getDistance() > 0) return 0;
        // The probe can come as either object of the pair, so the other object and its child index
        // must be taken from the same, opposite side.
        const bool selfFirst = w0->getCollisionObject() == self;
        Found(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(), selfFirst ? i1 : i0);
        return 0;
    }

    // An object (compound child index) the probe touches.
    void Found(const btCollisionObject* other, int index) {
        const ObjRecord* rec = RecordOf(other);
        if (!rec) return;
        Collider* c = w.ColliderOf(other, rec->kind == ObjKind::Body ? index : -1);
        if (!c) return;
        if (rec->kind == ObjKind::Body && !InMask(mask, *c)) return;
        // One pair can produce several contact points, and several children may stand for one
        // collider, so duplicates are dropped here.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
};

// Whether a sphere touches a box at boxT: the box's nearest point to the centre.
bool SphereTouchesBox(const btVector3& centre, btScalar radius, const btTransform& boxT,
                      const btVector3& half) {
    // The centre is moved into the box's own frame, where clamping each coordinate gives the
    // nearest point. With half sizes 1, centre (2, 0, 0) and radius 1, that point is (1, 0, 0),
    // the squared distance is 1 and the sphere touches. A centre inside the box is its own nearest
    // point, at distance 0.
    const btVector3 p = boxT.invXform(centre);
    const btVector3 q(std::clamp(p.x(), -half.x(), half.x()),
                      std::clamp(p.y(), -half.y(), half.y()),
                      std::clamp(p.z(), -half.z(), half.z()));
    return (p - q).length2() <= radius * radius;
}

bool AllBoxes(const btCompoundShape& compound) {
    // The direct box test uses the child transforms and sizes without the compound's scale, so a
    // scaled compound is left to Bullet.
    if (!(compound.getLocalScaling() == btVector3(1, 1, 1))) return false;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

// Whether two boxes overlap (touching counts): the separating-axis test over their 15
// axes. The small slack on the cross terms keeps near-parallel edges from a false gap.
bool BoxesTouch(const btTransform& a, const btVector3& ha, const btTransform& b,
                const btVector3& hb) {
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    btScalar r[3][3], abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cosine between axis i of a and axis j of b; with this table the tests below need
            // no further work in world space.
            r[i][j] = ra.getColumn(i).dot(rb.getColumn(j));
            abs[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
        }
    const btVector3 d = b.getOrigin() - a.getOrigin();
    // The offset between the centres, measured along a's axes.
    const btScalar t[3] = {d.dot(ra.getColumn(0)), d.dot(ra.getColumn(1)), d.dot(ra.getColumn(2))};
    // The face axes of a: the boxes are apart if the centres are farther than both half widths
    // along that axis. Two aligned boxes with half sizes 1 and centres 2 apart compare 2 with
    // slightly more than 2, so they touch.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ha[i] + hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2])
            return false;
    // The face axes of b, with the offset projected on each of them through the cosine table.
    for (int j = 0; j < 3; ++j)
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >
            ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j] + hb[j])
            return false;
    // The nine axes made by crossing an edge of a with an edge of b. They are not normalised,
    // which is harmless as both sides of the comparison carry the same factor. For parallel edges
    // the axis shrinks to nothing and both sides come near 0.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const btScalar reach = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j] + hb[j1] * abs[i][j2] +
                                   hb[j2] * abs[i][j1];
            if (dist > reach) return false;
        }
    }
    return true;
}

// A probe against what the broadphase finds near it: boxes (alone or in a compound)
// exactly, by `touches(boxTransform, halfExtents)`, everything else through Bullet's pair
// test. Spheres are the spawn and proximity checks of the game, boxes the road tiles'
// neighbour probes; Bullet meets a box with GJK (and a box probe with penetration depth
// too), at many times the cost.
template <class Touches> struct ProbeWalk : btBroadphaseAabbCallback {
    btCollisionWorld& world;
    btCollisionObject& probe;
    OverlapQuery& q;
    Touches touches;

    ProbeWalk(btCollisionWorld& wd, btCollisionObject& p, OverlapQuery& query, Touches t)
        : world(wd), probe(p), q(query), touches(t) {}

    // Returns true on each path, since the broadphase must go on to the next candidate; an early
    // end for firstOnly comes from needsCollision refusing the rest.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // This walk does not go through Bullet's contactTest, so the filter has to be called by
        // hand before a shape is tested.
        if (obj == &probe || !q.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& at = obj->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (touches(at, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()))
                q.Found(obj, -1);
            return true;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE &&
            AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // Goes on after a touch, because each child may stand for a different collider and
            // OverlapSphere and OverlapBox must report them all.
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (touches(at * compound->getChildTransform(i),
                            static_cast<const btBoxShape*>(compound->getChildShape(i))
                                ->getHalfExtentsWithMargin()))
                    q.Found(obj, i);
            return true;
        }
        // The remaining shapes reach the same query through its addSingleResult.
        world.contactPairTest(&probe, obj, q);
        return true;
    }
};

}  // namespace

namespace {

// The ray from..to against a box at boxT: the entry fraction and the face's normal. A ray
// that starts inside sees nothing of it, as Bullet's casts from inside.
bool RayBox(const btTransform& boxT, const btVector3& half, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
    // Clips the segment against the box's three pairs of faces in the box's own frame. As d is the
    // whole segment, not a unit vector, t0 and t1 are fractions from 0 to 1. From (-5, 0, 0) to
    // (5, 0, 0) against half sizes 1, x gives entry 0.4 and exit 0.6: the result is fraction 0.4
    // and normal (-1, 0, 0).
    const btVector3 o = boxT.invXform(from);
    const btVector3 d = boxT.invXform(to) - o;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the division below would blow up, and the segment is
        // either between them all along or misses the box.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar tn = (-half[i] - o[i]) * inv, tf = (half[i] - o[i]) * inv;
        // Entry through the low face has a normal pointing down the axis; travelling the other way
        // swaps the two crossings and the sign with them.
        btScalar s = -1;
        if (tn > tf) {
            std::swap(tn, tf);
            s = 1;
        }
        // The latest entry of the three axes is the real one, so its face gives the normal. The
        // comparison is strict from 0, so a start inside the box, or right on the face, records no
        // axis.
        if (tn > t0) {
            t0 = tn;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, tf);
        // The segment has left one pair of faces before entering another, so it passes beside the
        // box.
        if (t0 > t1) return false;
    }
    // No face was crossed on the way in, which is how a start inside the box is turned into no
    // hit.
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = t0;
    normal = boxT.getBasis() * n;
    return true;
}

const btVector3 kUnit(1, 1, 1);

// Visits the objects near a ray and gives their hits to a Bullet callback: boxes go through
// RayBox, other shapes through Bullet. It can be driven by the ray grid or by Bullet's broadphase.
struct RayWalk : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& cb;
    btVector3 from, to;
    btTransform fromT, toT;

    RayWalk(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& c)
        : cb(c),
          from(f),
          to(t),
          fromT(btQuaternion::getIdentity(), f),
          toT(btQuaternion::getIdentity(), t) {
        // As Bullet's own ray walk sets it up.
        btVector3 dir = to - from;
        // Needs `from` and `to` to differ. Raycast and ColliderRaycast ensure it by refusing a
        // zero direction and a length that is not above 0.
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The ray's length in world units, matching the unit direction used for the inverses
        // above.
        m_lambda_max = dir.dot(to - from);
    }

    void Offer(const btCollisionObject* obj, const btTransform& boxT, const btBoxShape& box,
               int child) {
        btScalar f;
        btVector3 n;
        // The callback's fraction starts at 1 and shrinks with accepted hits, so a box behind the
        // nearest hit is dropped here, as is one at the same fraction.
        if (!RayBox(boxT, box.getHalfExtentsWithMargin(), from, to, f, n) ||
            !(f < cb.m_closestHitFraction))
            return;
        // The child number goes where Bullet puts a compound's child, in the triangle field, which
        // is where CastHit reads it. A lone box passes no info and so reads as -1.
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(obj, child >= 0 ? &info : nullptr, n, f);
        // RayBox has already turned the normal to world space, hence true; otherwise the callback
        // would rotate it a second time.
        cb.addSingleResult(r, true);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than 0, so the walk may end.
        if (cb.m_closestHitFraction == 0) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& at = obj->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            Offer(obj, at, *static_cast<const btBoxShape*>(shape), -1);
            return true;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // Only an unscaled compound made of boxes alone can be tested directly; one child of
            // another shape sends the whole compound to Bullet below.
            bool boxes = compound->getLocalScaling() == kUnit;
            for (int i = 0; boxes && i < compound->getNumChildShapes(); ++i)
                boxes = compound->getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
            if (boxes) {
                for (int i = 0; i < compound->getNumChildShapes() && cb.m_closestHitFraction > 0;
                     ++i)
                    Offer(obj, at * compound->getChildTransform(i),
                          *static_cast<const btBoxShape*>(compound->getChildShape(i)), i);
                return true;
            }
        }
        btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, at, cb);
        return true;
    }
};

}  // namespace

void WorldImpl::RayTest(const btVector3& from, const btVector3& to,
                        btCollisionWorld::RayResultCallback& cb) {
    RayWalk walk(from, to, cb);
    // The grid is built anew only when the set of objects has changed since the last build, so
    // rays cast in between share it.
    if (rayGridVersion_ != objectsVersion_) {
        rayGrid_.Build(dynamics_->getCollisionObjectArray());
        rayGridVersion_ = objectsVersion_;
        // Makes the two versions differ, so the next check places the movers in the fresh grid
        // even if none has moved since the last ray.
        placedVersion_ = moversVersion_ - 1;
    }
    if (placedVersion_ != moversVersion_) {
        rayGrid_.PlaceMovers();
        placedVersion_ = moversVersion_;
    }
    struct Visitor : RayGrid::Visitor {
        RayWalk& walk;
        explicit Visitor(RayWalk& w) : walk(w) {}
        // Read afresh on each call, so the grid sees the ray get shorter as hits are accepted.
        btScalar Reach() const override { return walk.cb.m_closestHitFraction; }
        bool Visit(const btCollisionObject* obj) override {
            return walk.process(obj->getBroadphaseHandle());
        }
    } visitor(walk);
    // If the grid's walk returns false, the same RayWalk goes through Bullet's broadphase, with
    // the callback keeping what it has found so far.
    if (!rayGrid_.Walk(from, to, visitor)) broadphase_->rayTest(from, to, walk);
}

bool WorldImpl::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int mask,
                        bool triggers, const Rigidbody* ignore, RaycastHit* hit,
                        std::vector<RaycastHit>* all) {
    if (!QueryInputOk(origin, dir, maxDistance)) return false;
    const float len = std::min(maxDistance, kFarthest);
    const Vec3 d = Vector3::Normalized(dir);
    // A zero or negative length or a direction without length has no ray to cast; it is an
    // ordinary miss, without a warning. In this case `hit` and `all` are left untouched.
    if (!(len > 0) || d == Vec3(0.0f)) return false;
    Flush();
    const btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    RayQuery q(*this, mask, triggers, ignore, from, to, len);
    std::vector<RaycastHit> hits;
    if (all) q.all = &hits;
    RayTest(from, to, q);
    // The caller's vector is replaced, not added to, and holds the hits nearest first.
    if (all) {
        SortHits(hits);
        *all = std::move(hits);
        return !all->empty();
    }
    // `hit` may be null when only the answer matters, and keeps its old value on a miss.
    if (q.has && hit) *hit = q.best;
    return q.has;
}

bool WorldImpl::SphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance,
                           int mask, bool triggers, const Rigidbody* ignore, RaycastHit& hit) {
    if (!QueryInputOk(origin, dir, maxDistance) || !std::isfinite(radius)) return false;
    // Without a thickness the sweep is a plain ray, which also gives the exact box path of
    // RayTest.
    if (radius <= 0)
        return Raycast(origin, dir, maxDistance, mask, triggers, ignore, &hit, nullptr);
    const float len = std::min(maxDistance, kFarthest);
    const Vec3 d = Vector3::Normalized(dir);
    if (!(len >= 0) || d == Vec3(0.0f)) return false;
    Flush();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * std::max(len, 1e-4f)));
    SweepQuery q(*this, mask, triggers, ignore, len);
    dynamics_->convexSweepTest(&sphere, from, to, q, 0.0f);
    if (q.has) hit = q.best;
    return q.has;
}

std::vector<Collider*> WorldImpl::Overlap(btConvexShape& shape, const btTransform& at, int mask,
                                          bool triggers, const Rigidbody* ignore, bool firstOnly) {
    Flush();
    // The probe lives on the stack and is never added to the world, so other queries and the
    // simulation do not see it.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(at);
    OverlapQuery q(*this, &probe, mask, triggers, ignore, firstOnly);
    // Generic because each touch test is a lambda of its own type. The broadphase only compares
    // bounding boxes, so what it finds are candidates; ProbeWalk makes the real test.
    auto walk = [&](auto touches) {
        btVector3 mn, mx;
        shape.getAabb(at, mn, mx);
        ProbeWalk w(*dynamics_, probe, q, touches);
        broadphase_->aabbTest(mn, mx, w);
    };
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btVector3 centre = at.getOrigin();
        const btScalar radius = static_cast<btSphereShape&>(shape).getRadius();
        walk([&](const btTransform& boxT, const btVector3& half) {
            return SphereTouchesBox(centre, radius, boxT, half);
        });
    } else if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<btBoxShape&>(shape).getHalfExtentsWithMargin();
        walk([&](const btTransform& boxT, const btVector3& h) {
            return BoxesTouch(at, half, boxT, h);
        });
    } else {
        dynamics_->contactTest(&probe, q);
    }
    // Sorting by instance id makes the result independent of the broadphase's visiting order.
    std::sort(q.found.begin(), q.found.end(),
              [](Collider* a, Collider* b) { return a->InstanceId() < b->InstanceId(); });
    return q.found;
}

bool WorldImpl::ColliderRaycast(const Collider& c, const Vec3& origin, const Vec3& dir,
                                float maxDistance, RaycastHit& hit) {
    if (!QueryInputOk(origin, dir, maxDistance)) return false;
    const float len = std::min(maxDistance, kFarthest);
    const Vec3 d = Vector3::Normalized(dir);
    if (!(len > 0) || d == Vec3(0.0f)) return false;
    Flush();
    // Looked at after Flush, so the ray uses the state as Flush leaves it; a collider with none
    // cannot be hit.
    if (!c.state_) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    // The widest filter, as the choice is made by `only`: another collider in front of this one
    // does not block the ray.
    RayQuery q(*this, Layers::kAll, true, nullptr, from, to, len);
    q.only = &c;
    RayTest(from, to, q);
    if (q.has) hit = q.best;
    return q.has;
}

Bounds WorldImpl::ColliderBounds(const Collider& c) {
    Flush();
    Bounds b;
    // The answer when the collider has no shape to measure: bounds centred on its transform.
    b.center = c.transform().Position();
    const ColliderState* cs = c.state_;
    if (!cs || !cs->shape) return b;
    btVector3 mn, mx;
    if (cs->object) {
        cs->shape->getAabb(cs->object->getWorldTransform(), mn, mx);
    } else if (cs->attached && cs->attached->body && cs->childIndex >= 0) {
        const BodyState& bs = *cs->attached;
        // The child's pose as seen from the body's centre of mass, which is where Bullet keeps a
        // body's origin. With rel.pos (1, 0, 0), no rotation, scale 2, center (0, 1, 0) and com
        // (0, 0.5, 0) it sits at (1, 1.5, 0). Leaving out com would shift the bounds by that
        // amount.
        const btTransform child = ToBt(
            cs->rel.pos + cs->rel.rot * (cs->rel.scale * cs->key.center) - bs.com, cs->rel.rot);
        cs->shape->getAabb(bs.body->getWorldTransform() * child, mn, mx);
    } else {
        cs->shape->getAabb(ToBt(c.transform().Position(), c.transform().Rotation()), mn, mx);
    }
    // From two corners to centre and half sizes: (0, 0, 0) and (2, 4, 6) become centre (1, 2, 3)
    // and extents (1, 2, 3).
    b.center = ToVec((mn + mx) * 0.5f);
    b.extents = ToVec((mx - mn) * 0.5f);
    return b;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- the free functions

namespace Physics {

namespace {
// Goes through Get, so even reading a setting creates the physics world if the runtime has none
// yet.
physics_detail::WorldImpl& W() { return PhysicsWorld::Get().Impl(); }
// UseGlobal is resolved at each call, so a change of the global setting applies from the next
// query on.
bool Triggers(QueryTriggers q) {
    return q == QueryTriggers::UseGlobal ? W().queriesHitTriggers : q == QueryTriggers::Collide;
}
}  // namespace

Vec3 Gravity() { return W().gravity; }
void SetGravity(const Vec3& g) {
    if (!Vector3::IsFinite(g)) {
        Log::Warning("physics: non-finite gravity refused");
        return;
    }
    auto& w = W();
    w.gravity = g;
    w.Dynamics().setGravity(physics_detail::ToBt(g));
    // Bullet keeps a gravity in each body, so the new value is handed to them as well. Bodies with
    // gravity switched off and kinematic ones are passed over; the others are woken, or a sleeping
    // body would hang where it is.
    for (auto* bs : w.Bodies())
        if (bs->body && bs->gravity && !bs->kinematic) {
            bs->body->setGravity(physics_detail::ToBt(g));
            bs->body->activate();
        }
}
bool QueriesHitTriggers() { return W().queriesHitTriggers; }
void SetQueriesHitTriggers(bool on) { W().queriesHitTriggers = on; }
// The world stores whether two layers collide, the opposite of what is asked here, hence the
// negation in both functions.
void IgnoreLayerCollision(int a, int b, bool ignore) { W().SetLayersCollide(a, b, !ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return !W().LayersCollide(a, b); }
void SyncTransforms() { W().SyncTransforms(); }

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
             int layerMask, QueryTriggers triggers, const Rigidbody* ignoreBody) {
    return W().Raycast(origin, direction, maxDistance, layerMask, Triggers(triggers), ignoreBody,
                       &hit, nullptr);
}
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
             QueryTriggers triggers, const Rigidbody* ignoreBody) {
    return W().Raycast(origin, direction, maxDistance, layerMask, Triggers(triggers), ignoreBody,
                       nullptr, nullptr);
}
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   int layerMask, QueryTriggers triggers,
                                   const Rigidbody* ignoreBody) {
    std::vector<RaycastHit> all;
    W().Raycast(origin, direction, maxDistance, layerMask, Triggers(triggers), ignoreBody, nullptr,
                &all);
    return all;
}
bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int layerMask,
              QueryTriggers triggers, const Rigidbody* ignoreBody) {
    const Vec3 d = end - start;
    // The direction may stay unnormalised as Raycast does that itself; the length sets the end of
    // the line. From (0, 0, 0) to (3, 4, 0) it is 5, so a hit at fraction 0.4 has distance 2.
    // Equal ends give 0 and so no hit.
    const float len = Vector3::Magnitude(d);
    return W().Raycast(start, d, len, layerMask, Triggers(triggers), ignoreBody, &hit, nullptr);
}
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance, int layerMask, QueryTriggers triggers,
                const Rigidbody* ignoreBody) {
    return W().SphereCast(origin, radius, direction, maxDistance, layerMask, Triggers(triggers),
                          ignoreBody, hit);
}
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask,
                                     QueryTriggers triggers, const Rigidbody* ignoreBody) {
    // The direction slot gets a harmless filler and the radius takes the place of the distance.
    // That check lets infinity through, so the radius is tested again.
    if (!physics_detail::QueryInputOk(center, Vec3(1.0f), radius) || !std::isfinite(radius) ||
        radius < 0)
        return {};
    // Radius 0 is allowed and works as a tiny probe around the point.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return W().Overlap(sphere,
                       btTransform(btQuaternion::getIdentity(), physics_detail::ToBt(center)),
                       layerMask, Triggers(triggers), ignoreBody, false);
}
std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                  const Quat& orientation, int layerMask, QueryTriggers triggers,
                                  const Rigidbody* ignoreBody) {
    if (!physics_detail::QueryInputOk(center, halfExtents, 0.0f) ||
        !Quaternion::IsFinite(orientation))
        return {};
    // Negative sizes count as their absolute value, and a flat box gets a minimal thickness: (-2,
    // 0, 1) becomes (2, 0.0001, 1).
    const Vec3 h = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
    btBoxShape box(physics_detail::ToBt(h));
    // The margin lies inside the box, so it must stay below the smallest half size. A half size of
    // 1 keeps 0.04; one of 0.02 gets 0.01.
    box.setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
    return W().Overlap(box, physics_detail::ToBt(center, glm::normalize(orientation)), layerMask,
                       Triggers(triggers), ignoreBody, false);
}
bool CheckSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers,
                 const Rigidbody* ignoreBody) {
    if (!physics_detail::QueryInputOk(center, Vec3(1.0f), radius) || !std::isfinite(radius) ||
        radius < 0)
        return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Passes true for firstOnly: the list may stop at the first object touched, as only its being
    // empty matters here.
    return !W().Overlap(sphere,
                        btTransform(btQuaternion::getIdentity(), physics_detail::ToBt(center)),
                        layerMask, Triggers(triggers), ignoreBody, true)
                .empty();
}

}  // namespace Physics
}  // namespace kemudi
