/*
 * Drives a body's wheels from ray casts: springs hold the chassis up and tyre impulses push it
 * along the ground. PreStep has to run first, turning the components' settings into Bullet wheel
 * records; updateVehicle then casts, applies suspension, solves the tyres and stores readings;
 * AfterStep places the wheels once the body has moved. Wheel components, Bullet records and Extra
 * entries share one index, which SetWheels establishes. The ray caster is shared too, so its last
 * hit must be copied out before the next cast.
 */
#include "engine/physics/detail/WheelVehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace kemudi::physics_detail {

namespace {

// Each pass lets a wheel react to the chassis velocity left by the others; more passes bring the
// wheels into closer agreement at a cost per wheel.
constexpr int kSolverIterations = 4;
constexpr float kMinSlipSpeed = 1.0f;  // m/s: slips are relative to at least this speed

// Writes the zero back into the component, so the bad value is gone on the next step as well. One
// wheel's inputs share a single warned flag.
float Sanitize(float& field, bool& warned, const GameObject& go, const char* what) {
    if (std::isfinite(field)) return field;
    WorldImpl::WarnNonFinite(warned, what, go);
    field = 0.0f;
    return 0.0f;
}

// 1 / (effective mass) of a body at a point along a direction.
float InverseMassAt(const btRigidBody& b, const btVector3& rel, const btVector3& dir) {
    // A unit impulse along dir also turns the body, and that turning moves the point. With the arm
    // parallel to dir the cross product is zero and only the inverse mass remains: 0.001 for 1000
    // kg.
    const btVector3 c = rel.cross(dir);
    return b.getInvMass() + c.dot(b.getInvInertiaTensorWorld() * c);
}

}  // namespace

// Bullet's rayCast calls this and takes a non-null return as ground contact. The object and child
// index stay in hitObject and hitChild for updateVehicle to collect.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        const WheelRaycaster& rc;
        int child = -1;
        Ray(const WheelRaycaster& r, const btVector3& f, const btVector3& t)
            : ClosestRayResultCallback(f, t), rc(r) {}
        // Cheap rejection before any shape is tested. Body objects pass without a layer check
        // here, because the colliders in one compound may sit on different layers; addSingleResult
        // checks the one actually hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj == rc.self || !obj->hasContactResponse()) return false;  // self, triggers
            const ObjRecord* r = RecordOf(obj);
            if (!r) return false;
            if (r->body && !r->body->detect) return false;
            if (r->kind != ObjKind::Body && !rc.world->LayersCollide(rc.layer, r->go->layer))
                return false;
            return true;
        }
        // Returning the unchanged closest fraction rejects a hit without shortening the ray, so an
        // acceptable collider further along can still be found.
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const ObjRecord* rec = RecordOf(r.m_collisionObject);
            const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (rec && rec->kind == ObjKind::Body) {
                Collider* c = rc.world->ColliderOf(r.m_collisionObject, index);
                if (!c || !rc.world->LayersCollide(rc.layer, c->gameObject().layer))
                    return m_closestHitFraction;
            }
            child = index;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };
    // Cleared first, so a miss can't leave the previous wheel's ground behind.
    hitObject = nullptr;
    hitChild = -1;
    Ray ray(*this, from, to);
    ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // spheres, capsules
                                                                           // (boxes: RayTest)
    world->RayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    hitObject = ray.m_collisionObject;
    hitChild = ray.child;
    return const_cast<btCollisionObject*>(hitObject);
}

// The ray caster lives in a base class listed before btRaycastVehicle, so it is already
// constructed when its address is passed on. The Bullet body must exist by now, as its pointer is
// kept both here and in the ray caster.
WheelVehicle::WheelVehicle(WorldImpl& world, BodyState& body)
    : btRaycastVehicle(btVehicleTuning(), body.body.get(), &raycaster), world_(world), body_(body) {
    // Our axes, stated: x right, y up, z forward.
    setCoordinateSystem(0, 1, 2);
    raycaster.world = &world;
    raycaster.self = body.body.get();
}

// Rebuilds the three parallel arrays together. Extra starts afresh, so the remembered steer angle
// returns to zero. The connection point, radius and rest length given here are provisional:
// PreStep overwrites them.
void WheelVehicle::SetWheels(const std::vector<WheelCollider*>& wheels) {
    wheels_ = wheels;
    m_wheelInfo.clear();
    extra_.assign(wheels.size(), Extra{});
    btVehicleTuning tuning;
    for (auto* w : wheels) {
        addWheel(ToBt(w->center), btVector3(0, -1, 0), btVector3(1, 0, 0),
                 std::max(w->suspensionDistance, 0.001f), std::max(w->radius, 0.01f), tuning,
                 false);
    }
}

// Works in two passes, because LoadShares needs every connection point before any single spring
// can be sized.
void WheelVehicle::PreStep(float) {
    btRigidBody* ch = getRigidBody();
    const Transform& bodyT = body_.rb->transform();
    // A body with zero inverse mass falls back to its configured mass, which keeps the divisions
    // below finite.
    const float mass = ch->getInvMass() > 0 ? 1.0f / ch->getInvMass() : body_.mass;
    const int n = static_cast<int>(wheels_.size());
    // Without gravity, springs are sized as if it were 9.81; otherwise auto-sized stiffness would
    // drop to zero.
    const float g =
        std::max(0.1f, ch->getGravity().length() > 0 ? ch->getGravity().length() : 9.81f);
    raycaster.layer = body_.rb->gameObject().layer;
    for (int i = 0; i < n; ++i) {
        extra_[i].rel = world_.RelativeTo(wheels_[i]->transform(), &bodyT);
        const Vec3 c = Vector3::IsFinite(wheels_[i]->center) ? wheels_[i]->center : Vec3(0.0f);
        // Bullet's body frame has its origin at the centre of mass, hence the subtraction of com.
        m_wheelInfo[i].m_chassisConnectionPointCS =
            ToBt(extra_[i].rel.pos + extra_[i].rel.rot * (extra_[i].rel.scale * c) - body_.com);
    }
    LoadShares(shares_);
    const std::vector<float>& shares = shares_;
    bool wake = false;
    for (int i = 0; i < n; ++i) {
        WheelCollider& wc = *wheels_[i];
        btWheelInfo& w = m_wheelInfo[i];
        Extra& e = extra_[i];
        const GameObject& go = wc.gameObject();
        if (!Vector3::IsFinite(wc.center)) {
            WorldImpl::WarnNonFinite(wc.warnedNonFinite_, "wheel centre", go);
            wc.center = Vec3(0.0f);
        }
        // The kilograms this wheel carries at rest; automatic spring, damper and force limit all
        // scale with it.
        const float share = mass * shares[i];
        float r = Sanitize(wc.radius, wc.warnedNonFinite_, go, "wheel radius");
        float d = Sanitize(wc.suspensionDistance, wc.warnedNonFinite_, go, "suspension distance");
        r = std::max(r, 0.01f);
        d = std::max(d, 0.001f);
        const float motor = Sanitize(wc.motorTorque, wc.warnedNonFinite_, go, "motor torque");
        const float brake =
            std::max(0.0f, Sanitize(wc.brakeTorque, wc.warnedNonFinite_, go, "brake torque"));
        const float steer = Sanitize(wc.steerAngle, wc.warnedNonFinite_, go, "steer angle");
        // The fraction of travel used up at rest. The lower bound keeps the spring formula from
        // dividing by almost nothing.
        const float target =
            std::clamp(std::isfinite(wc.targetPosition) ? wc.targetPosition : 0.5f, 0.05f, 1.0f);
        const float ratio =
            std::isfinite(wc.dampingRatio) ? std::max(0.0f, wc.dampingRatio) : 0.45f;
        // The automatic spring balances its load at the target compression. For 300 kg, g 9.81,
        // travel 0.3 m and target 0.5, k is 2943 / 0.15 = 19620 N/m.
        const float k = wc.suspensionSpring > 0 && std::isfinite(wc.suspensionSpring)
                            ? wc.suspensionSpring
                            : share * g / (d * target);
        // Damping ratio times critical damping, 2 * sqrt(k * m). The 19620 N/m spring under 300 kg
        // at ratio 0.45 gets about 2180 N s/m.
        const float c = wc.suspensionDamper > 0 && std::isfinite(wc.suspensionDamper)
                            ? wc.suspensionDamper
                            : 2.0f * ratio * std::sqrt(k * share);
        w.m_wheelsRadius = r;
        w.m_suspensionRestLength1 = d;
        // Bullet wants centimetres here: 0.3 m becomes 30, which lets the spring close completely.
        w.m_maxSuspensionTravelCm = d * 100.0f;
        // Bullet's updateSuspension multiplies stiffness and damping by the chassis mass, so both
        // are divided by it here.
        w.m_suspensionStiffness = k / mass;
        w.m_wheelsDampingCompression = w.m_wheelsDampingRelaxation = c / mass;
        w.m_maxSuspensionForce = wc.maxSuspensionForce > 0 && std::isfinite(wc.maxSuspensionForce)
                                     ? wc.maxSuspensionForce
                                     : 6.0f * share * g;
        w.m_rollInfluence =
            std::clamp(std::isfinite(wc.rollInfluence) ? wc.rollInfluence : 0.3f, 0.0f, 1.0f);
        e.steer = steer * Mathf::Deg2Rad;
        w.m_steering = e.steer;
        // Torque over radius gives force at the contact: 300 N m on a 0.3 m wheel is 1000 N.
        w.m_engineForce = motor / r;
        w.m_brake = brake / r;
        // updateVehicle applies nothing to a sleeping body, so drive input must wake it. Only a
        // change of steer counts; a parked car with its wheels held turned may still sleep.
        if (motor != 0 || e.steer != e.lastSteer) wake = true;
        e.lastSteer = e.steer;
        wc.sprungMass_ = share;
    }
    if (wake && ch->getInvMass() > 0) ch->activate();
}

// Each wheel's share of the weight at rest: as even as can be while balancing the body
// about its centre of mass, so auto-sized springs keep it level however the axles sit.
void WheelVehicle::LoadShares(std::vector<float>& w) const {
    // Returns fractions that sum to one. Fewer than three wheels can't be balanced in both
    // directions, so they keep equal shares.
    const int n = getNumWheels();
    w.assign(n, n > 0 ? 1.0f / n : 1.0f);
    if (n < 3) return;
    float mx = 0, mz = 0;
    for (int i = 0; i < n; ++i) {
        mx += m_wheelInfo[i].m_chassisConnectionPointCS.x() / n;
        mz += m_wheelInfo[i].m_chassisConnectionPointCS.z() / n;
    }
    // w = 1/n + a dz + b dx, with sum(w z) = 0 and sum(w x) = 0 about the centre of mass.
    float szz = 0, sxz = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        const btVector3& p = m_wheelInfo[i].m_chassisConnectionPointCS;
        const float dx = p.x() - mx, dz = p.z() - mz;
        szz += dz * dz;
        sxz += dx * dz;
        sxx += dx * dx;
    }
    // Zero when the wheels lie on one line seen from above; the system then has no unique solution
    // and the even shares stand.
    const float det = szz * sxx - sxz * sxz;
    if (std::fabs(det) < 1e-9f) return;
    // Solves the two balance equations. With two wheels 1.2 m ahead of the centre of mass, two 1.8
    // m behind, and left-right symmetry, mz is -0.3, szz is 9 and a is 0.0333, giving 0.3 per
    // front wheel and 0.2 per rear.
    const float a = (-mz * sxx + mx * sxz) / det;
    const float b = (-mx * szz + mz * sxz) / det;
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const btVector3& p = m_wheelInfo[i].m_chassisConnectionPointCS;
        // The floor keeps a share positive even when exact balance asks for a negative one. It can
        // push the sum above one, so the shares are rescaled afterwards and balance is then
        // approximate.
        w[i] = std::max(0.1f / n, 1.0f / n + a * (p.z() - mz) + b * (p.x() - mx));
        sum += w[i];
    }
    for (auto& x : w) x /= sum;
}

// The order matters: casts find the ground, springs give the loads, loads set the grip limits, and
// the readings use the velocities left after the tyre impulses.
void WheelVehicle::updateVehicle(btScalar dt) {
    btRigidBody* ch = getRigidBody();
    const int n = getNumWheels();
    const bool dynamic = ch->getInvMass() > 0;
    // A sleeping body gets no impulses, which would disturb its rest. Spin is zeroed; the other
    // readings keep their last values.
    if (dynamic && !ch->isActive()) {
        for (int i = 0; i < n; ++i) wheels_[i]->angularVelocity_ = 0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        rayCast(m_wheelInfo[i]);
        // Copied right after the cast, since the next wheel's cast overwrites the shared hit.
        extra_[i].ground =
            m_wheelInfo[i].m_raycastInfo.m_isInContact ? raycaster.hitObject : nullptr;
        extra_[i].groundChild = raycaster.hitChild;
    }
    const btVector3 com = ch->getCenterOfMassPosition();
    const btMatrix3x3& basis = ch->getCenterOfMassTransform().getBasis();
    const btVector3 right = basis.getColumn(0), up = basis.getColumn(1),
                    forward = basis.getColumn(2);

    std::vector<Row>& rows = rows_;
    rows.clear();

    // Bullet's suspension divides by the inverse mass, so a body that has none skips all forces
    // and only gets readings.
    if (dynamic) {
        updateSuspension(dt);
        for (int i = 0; i < n; ++i) {
            btWheelInfo& w = m_wheelInfo[i];
            if (!w.m_raycastInfo.m_isInContact) continue;
            w.m_wheelsSuspensionForce = std::min(w.m_wheelsSuspensionForce, w.m_maxSuspensionForce);
            const btVector3 impulse =
                w.m_raycastInfo.m_contactNormalWS * (w.m_wheelsSuspensionForce * dt);
            const btVector3& p = w.m_raycastInfo.m_contactPointWS;
            // Applied to the real body at once, so the tyre solve below starts from a velocity
            // that includes the springs.
            ch->applyImpulse(impulse, p - com);
            if (btRigidBody* gb = const_cast<btRigidBody*>(btRigidBody::upcast(extra_[i].ground));
                gb && gb->getInvMass() > 0) {
                // Ground that can move takes the opposite impulse, and is woken so that it
                // responds.
                gb->applyImpulse(-impulse, p - gb->getCenterOfMassPosition());
                gb->activate();
            }
        }
        // A separate loop, so that ground velocities are read after every wheel's suspension
        // impulse has landed.
        for (int i = 0; i < n; ++i) {
            btWheelInfo& w = m_wheelInfo[i];
            if (!w.m_raycastInfo.m_isInContact) continue;
            WheelCollider& wc = *wheels_[i];
            Row row{};
            row.wheel = i;
            const btVector3& nrm = w.m_raycastInfo.m_contactNormalWS;
            const btVector3& p = w.m_raycastInfo.m_contactPointWS;
            const float s = extra_[i].steer;
            // Positive steer swings forward towards the right; at 90 degrees fwd is the chassis
            // right and axle points backward.
            btVector3 fwd = forward * std::cos(s) + right * std::sin(s);
            btVector3 axle = right * std::cos(s) - forward * std::sin(s);
            fwd -= nrm * nrm.dot(fwd);
            axle -= nrm * nrm.dot(axle);
            // A direction almost parallel to the normal has no usable part in the ground plane.
            // The wheel gets no row, and the readings loop handles it separately.
            if (fwd.length2() < 1e-8f || axle.length2() < 1e-8f) continue;
            row.fwd = fwd.normalized();
            row.axle = axle.normalized();
            // Roll influence 1 leaves the side arm rs at the contact; 0 brings it level with the
            // centre of mass along the chassis up axis. At 0.3, a contact 0.5 m below the centre
            // has its side arm 0.15 m below.
            row.r = p - com;
            // Side forces act lower on the body than the contact, as a roll bar would.
            row.rs = row.r - up * (up.dot(row.r) * (1.0f - w.m_rollInfluence));
            row.jf = 1.0f / InverseMassAt(*ch, row.r, row.fwd);
            row.js = 1.0f / InverseMassAt(*ch, row.rs, row.axle);
            row.ground = const_cast<btRigidBody*>(btRigidBody::upcast(extra_[i].ground));
            if (row.ground && row.ground->getInvMass() <= 0) row.ground = nullptr;
            row.vg =
                row.ground
                    ? row.ground->getVelocityInLocalPoint(p - row.ground->getCenterOfMassPosition())
                    : btVector3(0, 0, 0);
            const float load = w.m_wheelsSuspensionForce;
            const float grip = std::max(0.0f, wc.gripFactor);
            // Grip limits are impulses over the step: a load of 3000 N with grip 1 over 0.02 s
            // allows 60 N s.
            row.maxF = load * std::max(0.0f, wc.forwardGrip) * grip * dt;
            row.maxS = load * std::max(0.0f, wc.sidewaysGrip) * grip * dt;
            row.engine = w.m_engineForce * dt;
            row.brake = (w.m_brake + std::max(0.0f, wc.rollingResistance) * load) * dt;
            // The brake widens the range around the drive impulse. Drive 20 and brake 30 give -10
            // to 50, which includes zero, so the wheel can hold; drive 20 and brake 8 give 12 to
            // 28, which always pushes forward.
            row.lo = row.engine - row.brake;
            row.hi = row.engine + row.brake;
            rows.push_back(row);
        }
        // The tyre constraints of all wheels, solved together on a copy of the chassis
        // velocity. Each aims at the velocity that the next step's gravity will cancel.
        btVector3 v = ch->getLinearVelocity(), av = ch->getAngularVelocity();
        const btVector3 g = ch->getGravity();
        const btMatrix3x3& invI = ch->getInvInertiaTensorWorld();
        const btVector3 lf = ch->getLinearFactor(), af = ch->getAngularFactor();
        const float invMass = ch->getInvMass();
        for (int it = 0; it < kSolverIterations; ++it) {
            for (Row& row : rows) {
                const btVector3 vf = v + av.cross(row.r) - row.vg;
                const btVector3 vs = v + av.cross(row.rs) - row.vg;
                // Clamps the accumulated impulse, not the change, so a later pass can take back
                // what an earlier one gave too much of.
                float nf = std::clamp(row.lf - (vf.dot(row.fwd) + g.dot(row.fwd) * dt) * row.jf,
                                      row.lo, row.hi);
                float ns = row.ls - (vs.dot(row.axle) + g.dot(row.axle) * dt) * row.js;
                row.sliding = false;
                // Without grip in either direction both impulses go to zero, which also avoids
                // dividing by a zero limit.
                if (row.maxF <= 1e-9f || row.maxS <= 1e-9f) {
                    nf = ns = 0;
                    row.sliding = true;
                } else {
                    // Friction ellipse: forward and side share one budget. Using 0.8 and 0.9 of
                    // the limits gives q = 1.45, so both are scaled by about 0.83 and the
                    // direction in limit units is kept.
                    const float a = nf / row.maxF, b = ns / row.maxS;
                    const float q = a * a + b * b;
                    if (q > 1.0f) {
                        const float k = 1.0f / std::sqrt(q);
                        nf *= k;
                        ns *= k;
                        row.sliding = true;
                    }
                }
                // Only the change since the last pass goes into the velocity copy, as the rest is
                // already there.
                const float df = nf - row.lf, ds = ns - row.ls;
                row.lf = nf;
                row.ls = ns;
                const btVector3 jf = row.fwd * df, js = row.axle * ds;
                v += (jf + js) * invMass * lf;
                av += (invI * (row.r.cross(jf) + row.rs.cross(js))) * af;
            }
        }
        // The accumulated totals reach the real bodies once, at the same arms the solver used; a
        // movable ground body takes the reaction at the contact point.
        for (const Row& row : rows) {
            const btVector3& p = m_wheelInfo[row.wheel].m_raycastInfo.m_contactPointWS;
            ch->applyImpulse(row.fwd * row.lf, row.r);
            ch->applyImpulse(row.axle * row.ls, row.rs);
            if (row.ground) {
                row.ground->applyImpulse(-(row.fwd * row.lf + row.axle * row.ls),
                                         p - row.ground->getCenterOfMassPosition());
                row.ground->activate();
            }
        }
    }

    // Readings.
    const btVector3 v = ch->getLinearVelocity(), av = ch->getAngularVelocity();
    // Rows are in ascending wheel order with some wheels absent, so one cursor is enough to match
    // them.
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        const Row* row = next < rows.size() && rows[next].wheel == i ? &rows[next++] : nullptr;
        if (row) {
            WriteReadings(i, true, v + av.cross(row->r) - row->vg, v + av.cross(row->rs) - row->vg,
                          row->lf, row->maxF, row->engine, row->brake, row->sliding, dt);
        } else if (w.m_raycastInfo.m_isInContact) {
            // Grounded on a kinematic body, or no usable tyre direction: rolls with the ground.
            const btVector3 rel = w.m_raycastInfo.m_contactPointWS - ch->getCenterOfMassPosition();
            const btVector3 vc = ch->getLinearVelocity() + ch->getAngularVelocity().cross(rel);
            WriteReadings(i, true, vc, vc, 0, 0, 0, 0, false, dt);
        } else {
            WriteReadings(i, false, v, v, 0, 0, 0, 0, false, dt);
        }
    }
}

// Must follow Bullet's step: the chassis pose is new, while the suspension lengths are those of
// the last cast.
void WheelVehicle::AfterStep() {
    for (int i = 0; i < getNumWheels(); ++i) WritePose(i);
}

// The impulses and limits are those of the tyre row, or zero when there was none. vcf and vcs are
// contact velocities taken at the forward and side arms.
void WheelVehicle::WriteReadings(int i, bool grounded, const btVector3& vcf, const btVector3& vcs,
                                 float lambdaF, float maxF, float engine, float brake, bool sliding,
                                 float dt) {
    WheelCollider& wc = *wheels_[i];
    btWheelInfo& w = m_wheelInfo[i];
    Extra& e = extra_[i];
    const float r = w.m_wheelsRadius;
    wc.grounded_ = grounded;
    if (!grounded) {
        // In the air the wheel spins up under the motor and slows under the brake.
        const float inertia = std::max(0.05f, 0.5f * std::max(wc.mass, 1.0f) * r * r);
        // A 20 kg wheel of radius 0.3 m has inertia 0.9, so 90 N m over 0.02 s adds 2 rad/s.
        float omega = wc.angularVelocity_ + wc.motorTorque / inertia * dt;
        const float slow = (wc.brakeTorque + 0.02f * inertia) / inertia * dt;
        // Braking stops at zero instead of reversing the spin.
        omega = std::fabs(omega) <= slow ? 0.0f : omega - std::copysign(slow, omega);
        wc.angularVelocity_ = std::clamp(omega, -400.0f, 400.0f);
        wc.hit_ = WheelHit{};
        wc.compression_ = 0;
    } else {
        const float s = e.steer;
        const btMatrix3x3& basis = getRigidBody()->getCenterOfMassTransform().getBasis();
        const btVector3 nrm = w.m_raycastInfo.m_contactNormalWS;
        btVector3 fwd = basis.getColumn(2) * std::cos(s) + basis.getColumn(0) * std::sin(s);
        btVector3 axle = basis.getColumn(0) * std::cos(s) - basis.getColumn(2) * std::sin(s);
        fwd = (fwd - nrm * nrm.dot(fwd)).normalized();
        axle = (axle - nrm * nrm.dot(axle)).normalized();
        const float vf = vcf.dot(fwd), vs = vcs.dot(axle);
        const btVector3 planar = vcf - nrm * nrm.dot(vcf);
        // Spin isn't simulated on the ground. It starts as pure rolling and is replaced only when
        // the tyre slides under enough brake or drive.
        float omega = vf / r;
        if (sliding && brake > std::fabs(engine) && brake >= 0.99f * maxF) {
            omega = 0;  // locked by the brake
        } else if (sliding && std::fabs(engine) > brake && maxF > 0) {
            // Drive the tyre couldn't pass on becomes wheelspin. Engine 90, transmitted 60 and
            // limit 60 give 0.5, so at 10 m/s the tread runs at 15 m/s. Near standstill,
            // kMinSlipSpeed stands in so the wheel can still spin up.
            const float excess =
                std::clamp((std::fabs(engine) - std::fabs(lambdaF)) / maxF, 0.0f, 1.0f);
            omega =
                (vf + std::copysign(excess, engine) * std::max(std::fabs(vf), kMinSlipSpeed)) / r;
        }
        wc.angularVelocity_ = omega;
        WheelHit& h = wc.hit_;
        h.point = ToVec(w.m_raycastInfo.m_contactPointWS);
        h.normal = ToVec(nrm);
        h.forwardDir = ToVec(fwd);
        h.sidewaysDir = ToVec(axle);
        h.force = w.m_wheelsSuspensionForce;
        // Zero when rolling freely; a wheel locked at 10 m/s reads -1.
        h.forwardSlip = (omega * r - vf) / std::max(std::fabs(vf), kMinSlipSpeed);
        h.sidewaysSlip = vs / std::max(planar.length(), kMinSlipSpeed);
        h.collider = world_.ColliderOf(e.ground, e.groundChild);
        const float d = w.getSuspensionRestLength();
        // Zero at rest length, one when fully closed: length 0.21 m of 0.3 m reads 0.3.
        wc.compression_ = std::clamp(1.0f - w.m_raycastInfo.m_suspensionLength / d, 0.0f, 1.0f);
    }
    // fmod keeps the sign, so reverse rolling gives negative angles; wrapping stops the angle
    // growing without bound.
    wc.rotationAngle_ = std::fmod(wc.rotationAngle_ + wc.angularVelocity_ * dt, 2.0f * Mathf::PI);
}

// Relies on the steer and mounting pose from PreStep and the rotation angle from WriteReadings.
void WheelVehicle::WritePose(int i) {
    WheelCollider& wc = *wheels_[i];
    btWheelInfo& w = m_wheelInfo[i];
    const Extra& e = extra_[i];
    const btTransform& ct = getChassisWorldTransform();
    const btVector3 hard = ct * w.m_chassisConnectionPointCS;
    const btVector3 dir = ct.getBasis() * btVector3(0, -1, 0);
    // In the air the wheel hangs at full rest length.
    const float len = w.m_raycastInfo.m_isInContact ? w.m_raycastInfo.m_suspensionLength
                                                    : w.getSuspensionRestLength();
    wc.posePosition_ = ToVec(hard + dir * len);
    const Quat steerQ = glm::angleAxis(e.steer, Vec3(0, 1, 0));
    const Quat spinQ = glm::angleAxis(wc.rotationAngle_, Vec3(1, 0, 0));
    // Read right to left: spin about the wheel's own axle, then its mounting rotation, then steer
    // about the chassis up axis, then the chassis. Another order would tilt the spin axis wrongly.
    wc.poseRotation_ = glm::normalize(ToQuat(ct.getRotation()) * steerQ * e.rel.rot * spinQ);
    wc.poseValid_ = true;
}

}  // namespace kemudi::physics_detail
