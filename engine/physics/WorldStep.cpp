// The physics step: poses in, one Bullet step, poses out, then the contact callbacks.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WheelVehicle.h"
#include "engine/physics/detail/WorldImpl.h"

namespace kemudi::physics_detail {

namespace {

bool Finite(const Vec3& v) { return Vector3::IsFinite(v); }
bool Finite(const Quat& q) { return Quaternion::IsFinite(q); }

// Compares a collider's public fields with the key its shape was built from. Writing such a field
// sends no signal, so SyncIn asks this at every step. Scale is found through the transform
// instead.
bool ParamsChanged(const Collider& c, const ShapeKey& k) {
    if (c.isTrigger != k.trigger) return true;
    // A collider's kind is its class's: the one built is the one it has.
    switch (k.kind >= 0 ? static_cast<Collider::Kind>(k.kind) : c.ShapeKind()) {
        case Collider::Kind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            return b.center != k.center || b.size != k.size;
        }
        case Collider::Kind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            return s.center != k.center || s.radius != k.radius;
        }
        case Collider::Kind::Capsule: {
            auto& s = static_cast<const CapsuleCollider&>(c);
            return s.center != k.center || s.radius != k.radius || s.height != k.height ||
                   s.direction != k.direction;
        }
        case Collider::Kind::Mesh:
            return static_cast<const MeshCollider&>(c).sharedMesh.get() != k.mesh;
    }
    return false;
}

// Pose of a shape inside the body's compound, measured from the centre of mass. Unrotated, with
// rel.pos height 1, scale 2, centre height 0.5 and com height 1, it sits at 1 + 1 - 1 = 1.
btTransform ChildTransform(const ColliderState& cs, const Vec3& com) {
    const RelPose& r = cs.rel;
    return ToBt(r.pos + r.rot * (r.scale * cs.key.center) - com, r.rot);
}

// Delivery targets of a collider's events: its own object and, when the body it moves
// with sits on another object, that one too.
template <class F> void SendToSides(Collider& self, F&& send) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (Rigidbody* rb = self.AttachedRigidbody(); rb && &rb->gameObject() != targets[0])
        targets[1] = &rb->gameObject();
    for (GameObject* go : targets) {
        if (!go || !go->ActiveInHierarchy() || go->DestroyRequested()) continue;
        // A callback may add or remove components, which would break a loop over the live list, so
        // pointers are copied first. The flags are tested just before each send, so a component
        // that an earlier callback marked for destruction is skipped.
        std::vector<Component*> list;
        list.reserve(go->Components().size());
        for (auto& c : go->Components()) list.push_back(c.get());
        for (Component* c : list)
            if (c->HasAwakened() && !c->DestroyRequested()) send(*c);
    }
}

bool Usable(const Collider* c) {
    return c && !c->DestroyRequested() && c->gameObject().ActiveInHierarchy();
}

}  // namespace

// ---------------------------------------------------------------- the step

void WorldImpl::Step(float dt) {
    // Written as a negation so that NaN, which fails the comparison, is refused along with zero
    // and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    fixedDt = dt;
    Flush();
    // Listeners may come and go during the calls. The copy keeps the loop valid, and the search in
    // the live list skips one that was removed meanwhile.
    auto listeners = listeners_;
    for (auto* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->PrePhysicsStep(dt);
    Flush();
    SyncIn(dt);
    // Wheel forces go in before Bullet integrates, so the velocity a body shows after
    // the step is what it really moves with (a resting vehicle reads zero).
    for (auto* bs : bodies_)
        if (bs->vehicle) bs->vehicle->updateVehicle(dt);
    for (auto* bs : bodies_)
        if (bs->body) {
            bs->preLinVel = bs->body->getLinearVelocity();
            bs->preAngVel = bs->body->getAngularVelocity();
        }
    // With zero substeps Bullet advances once by exactly dt and keeps no time of its own; the
    // fixed-step accumulator lives in the engine's clock.
    dynamics_->stepSimulation(dt, 0, dt);
    ++steps;
    ++moversVersion_;
    WriteBack();
    for (auto* bs : bodies_)
        if (bs->vehicle) bs->vehicle->AfterStep();
    listeners = listeners_;
    for (auto* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->PostPhysicsStep(dt);
    CollectEvents();
}

// p and q are the object's pose; Bullet gets the centre of mass pose made from them. bs.body must
// exist. Velocities are left alone. With teleport set, both interpolation poses become the new
// one, so Interpolate does not draw a slide across the jump.
void WorldImpl::SetBodyObjectPose(BodyState& bs, const Vec3& p, const Quat& q, bool teleport) {
    btRigidBody& body = *bs.body;
    const btTransform tr = ToBt(p + q * bs.com, q);
    body.setWorldTransform(tr);
    // Bullet works out a kinematic body's velocity from the gap between these two transforms, and
    // reads its next pose from the motion state. Setting them together keeps a jump from counting
    // as a fast sweep or being undone.
    body.setInterpolationWorldTransform(tr);
    if (bs.motion) static_cast<KinematicMotion*>(bs.motion.get())->pose = tr;
    body.activate(true);
    if (bs.inWorld) dynamics_->updateSingleAabb(&body);
    ++moversVersion_;
    if (teleport) {
        bs.prevPos = bs.curPos = p;
        bs.prevRot = bs.curRot = q;
    }
    // Triggers are Bullet objects of their own, not part of the body's shape, so they have to be
    // carried along. Their offset is from the object's pose, so com plays no part.
    for (auto* cs : bs.triggers) {
        if (!cs->object) continue;
        const btTransform local =
            ToBt(cs->rel.pos + cs->rel.rot * (cs->rel.scale * cs->key.center), cs->rel.rot);
        cs->object->setWorldTransform(ToBt(p, q) * local);
        dynamics_->updateSingleAabb(cs->object.get());
    }
}

// A version other than seenVersion means that something besides the physics wrote the transform. A
// write made here is followed by storing the new version, or it would look like a teleport next
// time.
void WorldImpl::CheckTeleport(BodyState& bs) {
    Transform& t = bs.rb->transform();
    if (t.Version() == bs.seenVersion) return;
    bs.seenVersion = t.Version();
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    if (!Finite(p) || !Finite(q)) {
        WarnNonFinite(bs.warned, "pose", bs.rb->gameObject());
        t.SetPositionAndRotation(bs.curPos, bs.curRot);
        bs.seenVersion = t.Version();
        return;
    }
    // Scale is built into the shapes, so the body and its solid colliders are marked for
    // rebuilding rather than moved.
    if (t.LossyScale() != bs.scale) {
        bs.dirty = true;
        for (auto* cs : bs.solids) cs->dirty = true;
        topologyDirty_ = true;
        return;
    }
    SetBodyObjectPose(bs, p, q, true);
}

void WorldImpl::UpdateStatic(ColliderState& cs, bool force) {
    Transform& t = cs.collider->transform();
    if (!force && t.Version() == cs.seenVersion) return;
    // Stored before the checks below, so a bad pose is looked at once per change, not at every
    // step; the object then stays where it last was.
    cs.seenVersion = t.Version();
    if (t.LossyScale() != cs.key.scale) {
        cs.dirty = true;
        topologyDirty_ = true;
        return;
    }
    const Vec3 p = t.TransformPoint(cs.key.center);
    const Quat q = t.Rotation();
    if (!Finite(p) || !Finite(q)) {
        WarnNonFinite(cs.warned, "pose", cs.collider->gameObject());
        return;
    }
    cs.object->setWorldTransform(ToBt(p, q));
    dynamics_->updateSingleAabb(cs.object.get());
    ++objectsVersion_;
}

// Brings Bullet in line with settings, transforms and pending moves, bodies first, then
// free-standing colliders.
void WorldImpl::SyncIn(float dt) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyState& bs = *bodies_[i];
        if (!bs.body) continue;
        ApplyBodySettings(bs, true);
        if (!bs.body) continue;
        Transform& t = bs.rb->transform();
        if (bs.kinematic) {
            // A target from MovePosition or MoveRotation wins over the transform, each for its own
            // part: with only a position set, the rotation still comes from the transform.
            Vec3 p = bs.movePos ? *bs.movePos : t.Position();
            Quat q = bs.moveRot ? *bs.moveRot : t.Rotation();
            if (!Finite(p) || !Finite(q)) {
                WarnNonFinite(bs.warned, "pose", bs.rb->gameObject());
                p = bs.curPos;
                q = bs.curRot;
                bs.movePos.reset();
                bs.moveRot.reset();
                t.SetPositionAndRotation(p, q);
                bs.seenVersion = t.Version();
            }
            // Only the motion state is set: Bullet reads it during the step and derives the
            // velocity that pushes things aside. SetBodyObjectPose would jump there without
            // pushing.
            static_cast<KinematicMotion*>(bs.motion.get())->pose = ToBt(p + q * bs.com, q);
        } else {
            // Teleports are handled before pending moves, so MovePosition overrides a hand-moved
            // transform, and a lone MoveRotation starts from the teleported position.
            CheckTeleport(bs);
            if (bs.movePos || bs.moveRot) {
                const btTransform cur = bs.body->getWorldTransform();
                const Quat q = bs.moveRot ? *bs.moveRot : ToQuat(cur.getRotation());
                // Uses the new rotation, so a lone MoveRotation turns the body about its centre of
                // mass. With com (0, 1, 0), Bullet's origin at height 5 and a half turn about z
                // from no rotation, the object goes from 4 to 6 while the origin stays at 5.
                const Vec3 p = bs.movePos ? *bs.movePos : ToVec(cur.getOrigin()) - q * bs.com;
                SetBodyObjectPose(bs, p, q, false);
                bs.movePos.reset();
                bs.moveRot.reset();
            }
        }
        // Colliders below the body that were moved relative to it.
        if (bs.shape && bs.shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* compound = static_cast<btCompoundShape*>(bs.shape.get());
            bool changed = false;
            for (auto* cs : bs.solids) {
                if (cs->childIndex < 0 || cs->childIndex >= compound->getNumChildShapes()) continue;
                if (&cs->collider->transform() == &t && cs->rel.scale == bs.scale) continue;
                const RelPose r = RelativeTo(cs->collider->transform(), &t);
                if (r == cs->rel) continue;
                if (r.scale != cs->rel.scale) {
                    cs->dirty = true;
                    topologyDirty_ = true;
                }
                cs->rel = r;
                // false puts off the bounds update, which is then done once for all moved children
                // below.
                compound->updateChildTransform(cs->childIndex, ChildTransform(*cs, bs.com), false);
                changed = true;
            }
            if (changed) {
                compound->recalculateLocalAabb();
                bs.body->activate();
            }
        }
        if (bs.vehicle) bs.vehicle->PreStep(dt);
    }
    for (auto* cs : colliders_) {
        if (ParamsChanged(*cs->collider, cs->key)) {
            cs->dirty = true;
            cs->needsResolve = true;
            topologyDirty_ = true;
            continue;
        }
        if (cs->object && !cs->attached && cs->transform->Version() != cs->seenVersion)
            UpdateStatic(*cs, false);
    }
    // Step does not flush again before Bullet runs, so shapes marked above have to be rebuilt
    // here.
    if (topologyDirty_) Flush();
}

void WorldImpl::WriteBack() {
    for (auto* bsp : bodies_) {
        BodyState& bs = *bsp;
        if (!bs.body) continue;
        btRigidBody& body = *bs.body;
        Transform& t = bs.rb->transform();
        Vec3 p;
        Quat q;
        if (bs.kinematic) {
            const btTransform& tr = static_cast<KinematicMotion*>(bs.motion.get())->pose;
            q = ToQuat(tr.getRotation());
            p = ToVec(tr.getOrigin()) - q * bs.com;
            // A kinematic body normally follows its transform, so the transform is written only
            // when a Move call chose the pose. The targets are then used up.
            if (bs.movePos || bs.moveRot) {
                t.SetPositionAndRotation(p, q);
                bs.seenVersion = t.Version();
                bs.movePos.reset();
                bs.moveRot.reset();
            }
        } else {
            if (!body.isActive()) continue;
            const btTransform& tr = body.getWorldTransform();
            if (!Finite(tr) || !Finite(body.getLinearVelocity()) ||
                !Finite(body.getAngularVelocity())) {
                // The simulation blew up for this body: it is stopped and put back at the pose of
                // its last good step.
                WarnNonFinite(bs.warned, "simulated state", bs.rb->gameObject());
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                SetBodyObjectPose(bs, bs.curPos, bs.curRot, true);
                continue;
            }
            q = ToQuat(tr.getRotation());
            p = ToVec(tr.getOrigin()) - q * bs.com;
            t.SetPositionAndRotation(p, q);
            // Marks the write as the physics' own, so CheckTeleport does not take it for a move by
            // hand.
            bs.seenVersion = t.Version();
        }
        bs.prevPos = bs.curPos;
        bs.prevRot = bs.curRot;
        bs.curPos = p;
        bs.curRot = q;
        const btTransform objPose = ToBt(p, q);
        for (auto* cs : bs.triggers) {
            if (!cs->object) continue;
            cs->rel = RelativeTo(cs->collider->transform(), &t);
            const btTransform local =
                ToBt(cs->rel.pos + cs->rel.rot * (cs->rel.scale * cs->key.center), cs->rel.rot);
            cs->object->setWorldTransform(objPose * local);
        }
    }
}

// Brings Bullet up to date with the transforms without a step. The first Flush builds what is
// pending; the last rebuilds what a change of scale marked on the way.
void WorldImpl::SyncTransforms() {
    Flush();
    for (auto* bs : bodies_) {
        if (!bs->body) continue;
        if (bs->kinematic) {
            Transform& t = bs->rb->transform();
            if (t.Version() != bs->seenVersion)
                SetBodyObjectPose(*bs, t.Position(), t.Rotation(), true);
            bs->seenVersion = t.Version();
        } else {
            CheckTeleport(*bs);
        }
    }
    for (auto* cs : colliders_)
        if (cs->object && !cs->attached) UpdateStatic(*cs, false);
    Flush();
}

// ---------------------------------------------------------------- interpolation

void WorldImpl::Interpolate() {
    if (!Runtime::Exists()) return;
    const auto& clock = Runtime::Current().clock;
    // Share of a step that has passed since the last one: 0.005 s left over at a step of 0.02 s
    // gives 0.25, so the body is shown a quarter of the way from prevPos to curPos. It thus trails
    // the simulation by up to one step.
    const float alpha =
        clock.fixedDelta > 0
            ? std::clamp(static_cast<float>(clock.accumulator / clock.fixedDelta), 0.0f, 1.0f)
            : 1.0f;
    for (auto* bs : bodies_) {
        if (!bs->body || bs->kinematic || bs->rb->interpolation != Interpolation::Interpolate)
            continue;
        Transform& t = bs->rb->transform();
        if (t.Version() != bs->seenVersion) continue;  // moved by hand: leave it be
        const Vec3 p = glm::mix(bs->prevPos, bs->curPos, alpha);
        const Quat q = Quaternion::SlerpUnclamped(bs->prevRot, bs->curRot, alpha);
        t.SetPositionAndRotation(p, q);
        bs->seenVersion = t.Version();
        bs->interpolated = true;
    }
}

// Undoes Interpolate, so that game code and the next step find the simulated pose, not the drawn
// one.
void WorldImpl::RestoreAfterFrame() {
    for (auto* bs : bodies_) {
        if (!bs->interpolated) continue;
        bs->interpolated = false;
        Transform& t = bs->rb->transform();
        // Moved by hand since Interpolate: the pose is kept and seenVersion left behind, so the
        // next step still sees the move.
        if (t.Version() != bs->seenVersion) continue;
        t.SetPositionAndRotation(bs->curPos, bs->curRot);
        bs->seenVersion = t.Version();
    }
}

// ---------------------------------------------------------------- contacts

Collider* WorldImpl::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    const ObjRecord* r = RecordOf(obj);
    if (!r) return nullptr;
    if (r->kind != ObjKind::Body) return r->collider ? r->collider->collider : nullptr;
    const BodyState* b = r->body;
    for (auto* cs : b->solids)
        if (cs->childIndex >= 0 && cs->childIndex == childIndex) return cs->collider;
    // Not from a compound child: the body's only shape.
    for (auto* cs : b->solids)
        if (cs->childIndex >= 0) return cs->collider;
    return nullptr;
}

Rigidbody* WorldImpl::BodyOf(const btCollisionObject* obj) const {
    const ObjRecord* r = RecordOf(obj);
    return r && r->body ? r->body->rb : nullptr;
}

// Gathers touching points from Bullet, merges them to one entry per collider pair, and compares
// the sorted result with pairs_ from the step before. A new pair gives an enter (0), a trigger
// pair in both lists a stay (1), one that is gone an exit (2).
void WorldImpl::CollectEvents() {
    std::vector<ContactPair> now;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
        const int np = man->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        const ObjRecord* r0 = RecordOf(o0);
        const ObjRecord* r1 = RecordOf(o1);
        if (!r0 || !r1) continue;
        const bool trigger = r0->kind == ObjKind::Trigger || r1->kind == ObjKind::Trigger;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            // Bullet also keeps points that are slightly apart. Solids count as touching up to a
            // gap of 0.01, so a resting contact does not flicker; triggers need a real touch.
            if (pt.getDistance() > (trigger ? 0.0f : 0.01f)) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // The lower id goes first, so a pair has one key whichever order Bullet uses: ids 9
            // and 4 give (4, 9).
            const bool swap = c1->InstanceId() < c0->InstanceId();
            ContactPair p;
            p.a = swap ? c1 : c0;
            p.b = swap ? c0 : c1;
            p.key = {p.a->InstanceId(), p.b->InstanceId()};
            p.trigger = trigger;
            if (!trigger) {
                // Bullet's normal is on body 1 pointing toward body 0.
                const Vec3 n = ToVec(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
                ContactPoint cp;
                cp.point = ToVec(pt.getPositionWorldOnB());
                cp.normal = n;
                cp.separation = pt.getDistance();
                cp.thisCollider = p.a;
                cp.otherCollider = p.b;
                p.contacts.push_back(cp);
                p.impulse = n * pt.getAppliedImpulse();
                // Velocities from before the solver stopped them: the speed of impact.
                auto velAt = [&](const btCollisionObject* o, const ObjRecord* r) {
                    const btRigidBody* rb = btRigidBody::upcast(o);
                    if (!rb || r->kind != ObjKind::Body) return Vec3(0.0f);
                    const btVector3 rel = pt.getPositionWorldOnB() - rb->getCenterOfMassPosition();
                    return ToVec(r->body->preLinVel + r->body->preAngVel.cross(rel));
                };
                const Vec3 v0 = velAt(o0, r0), v1 = velAt(o1, r1);
                // Velocity of b as seen from a: a moving at +5 on x into a resting b gives -5.
                p.relVelocity = swap ? v0 - v1 : v1 - v0;
            }
            now.push_back(std::move(p));
        }
    }
    // Equal keys must be neighbours for the merge, and the order must match the lower_bound
    // searches below.
    std::stable_sort(now.begin(), now.end(),
                     [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    // Merge the points of one pair.
    std::vector<ContactPair> merged;
    for (auto& p : now) {
        if (!merged.empty() && merged.back().key == p.key) {
            auto& m = merged.back();
            m.trigger = m.trigger || p.trigger;
            m.contacts.insert(m.contacts.end(), p.contacts.begin(), p.contacts.end());
            m.impulse += p.impulse;
        } else {
            merged.push_back(std::move(p));
        }
    }
    // A pair whose two sides both sleep (or are static) keeps touching without a manifold.
    auto objectOf = [](const Collider* c) -> const btCollisionObject* {
        const ColliderState* cs = c->state_;
        if (!cs) return nullptr;
        if (cs->object) return cs->object.get();
        return cs->attached && cs->attached->body ? cs->attached->body.get() : nullptr;
    };
    for (const auto& old : pairs_) {
        auto it = std::lower_bound(
            merged.begin(), merged.end(), old,
            [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
        if (it != merged.end() && it->key == old.key) continue;
        const btCollisionObject* oa = objectOf(old.a);
        const btCollisionObject* ob = objectOf(old.b);
        if (oa && ob && !oa->isActive() && !ob->isActive()) merged.insert(it, old);
    }

    // Enter and stay in pair order, then exits.
    struct Event {
        ContactPair pair;
        int kind;
    };
    std::vector<Event> events;
    size_t i = 0, j = 0;
    // Walks two sorted lists side by side. With merged {1-2, 3-4} and pairs_ {1-2, 5-6}, 1-2 is in
    // both, 3-4 is an enter and 5-6 is left to the exit loop. Solid pairs get no stay event.
    while (i < merged.size() || j < pairs_.size()) {
        if (j >= pairs_.size() || (i < merged.size() && merged[i].key < pairs_[j].key)) {
            events.push_back({merged[i++], 0});
        } else if (i >= merged.size() || pairs_[j].key < merged[i].key) {
            ++j;  // exits below
        } else {
            if (merged[i].trigger) events.push_back({merged[i], 1});
            ++i;
            ++j;
        }
    }
    for (const auto& old : pairs_) {
        auto it = std::lower_bound(
            merged.begin(), merged.end(), old,
            [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
        if (it == merged.end() || !(it->key == old.key)) events.push_back({old, 2});
    }
    // Replaced before the callbacks run, so ExitPairsOf, if called from one, works on the new
    // list; events holds its own copies.
    pairs_ = std::move(merged);
    delivering_ = true;
    for (auto& e : events) {
        if (e.kind != 2 && (!e.pair.a->state_ || !e.pair.b->state_)) continue;
        if (e.kind != 2) {
            // Still touching as far as the pair list knows (a callback may have removed it).
            auto it = std::lower_bound(
                pairs_.begin(), pairs_.end(), e.pair,
                [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
            if (it == pairs_.end() || !(it->key == e.pair.key)) continue;
        }
        Deliver(e.pair, e.kind);
    }
    delivering_ = false;
}

void WorldImpl::Deliver(const ContactPair& p, int kind) {
    Collider& a = *p.a;
    Collider& b = *p.b;
    if (p.trigger) {
        auto send = [kind](Component& target, Collider& other) {
            if (kind == 0)
                target.SendTriggerEnter(other);
            else if (kind == 1)
                target.SendTriggerStay(other);
            else
                target.SendTriggerExit(other);
        };
        // Enter and stay need the other side to be alive and active. An exit does not, so a
        // receiver that was told of the enter can also hear the end.
        if (Usable(&b) || kind == 2) SendToSides(a, [&](Component& c) { send(c, b); });
        if (Usable(&a) || kind == 2) SendToSides(b, [&](Component& c) { send(c, a); });
        return;
    }
    // Builds the event as one side sees it. The pair is stored from a's side, so for b the
    // velocity, impulse and normals are negated and the colliders of each point swapped.
    auto make = [&](Collider& other, bool flip) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.AttachedRigidbody();
        col.gameObject = &other.gameObject();
        col.relativeVelocity = flip ? -p.relVelocity : p.relVelocity;
        col.impulse = flip ? -p.impulse : p.impulse;
        col.contacts = p.contacts;
        if (flip)
            for (auto& cp : col.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        return col;
    };
    if (kind == 1) return;
    {
        Collision col = make(b, false);
        SendToSides(a, [&](Component& c) {
            if (kind == 0)
                c.SendCollisionEnter(col);
            else
                c.SendCollisionExit(col);
        });
    }
    {
        Collision col = make(a, true);
        SendToSides(b, [&](Component& c) {
            if (kind == 0)
                c.SendCollisionEnter(col);
            else
                c.SendCollisionExit(col);
        });
    }
}

// The pairs leave pairs_ before the first callback, because a callback may change pairs_ and break
// the loop. Erasing keeps the rest sorted, as CollectEvents needs.
void WorldImpl::ExitPairsOf(const Collider& c) {
    std::vector<ContactPair> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->a == &c || it->b == &c) {
            gone.push_back(std::move(*it));
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : gone) {
        p.contacts.clear();
        Deliver(p, 2);
    }
}

}  // namespace kemudi::physics_detail
