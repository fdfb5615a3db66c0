#pragma once
// The wheels of one body on Bullet's raycast vehicle. Bullet's version is kept for the
// wheel records, ray casts and spring forces; the rest is ours, because out of the box it
//  - takes the closest hit even when that is a trigger, and calls every ground static:
//    our raycaster skips triggers and the body's own colliders and remembers what it hit;
//  - lets engine force replace the brake: here drive and brake share one forward
//    constraint, so a brake stronger than the drive holds the wheel;
//  - creeps on slopes and jitters at rest: the tyre constraints aim at the velocity that
//    cancels the next step's gravity, and are solved together over a few iterations;
//  - has no wheel spin: spin and slip come from the drive and brake against the grip.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

#include "engine/physics/detail/WorldImpl.h"

namespace kemudi::physics_detail {

// Closest-hit ray for a wheel: skips triggers, the body itself and layers it ignores.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WorldImpl* world = nullptr;
    const btCollisionObject* self = nullptr;
    int layer = 0;
    const btCollisionObject* hitObject = nullptr;
    int hitChild = -1;
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;
};

struct WheelRaycasterHolder {
    WheelRaycaster raycaster;
};

class WheelVehicle : private WheelRaycasterHolder, public btRaycastVehicle {
public:
    WheelVehicle(WorldImpl& world, BodyState& body);
    // Wheels in creation order; called when the body or its wheels change.
    void SetWheels(const std::vector<WheelCollider*>& wheels);
    // Reads the wheels' inputs and placement before Bullet's step.
    void PreStep(float dt);
    // Casts, suspension and tyres, applied before Bullet's step.
    void updateVehicle(btScalar step) override;
    // Wheel poses for the body's new pose.
    void AfterStep();
    void updateFriction(btScalar) override {}

private:
    struct Extra {
        RelPose rel;
        btVector3 fwd{0, 0, 1}, axle{1, 0, 0};
        float steer = 0;  // radians
        float lastSteer = 0;
        const btCollisionObject* ground = nullptr;
        int groundChild = -1;
    };
    void WriteReadings(int i, bool grounded, const btVector3& v, const btVector3& w, float lambdaF,
                       float maxF, float engine, float brake, bool sliding, float dt);
    // One grounded wheel's tyre constraint.
    struct Row {
        int wheel;
        btVector3 r, rs, fwd, axle, vg;
        btRigidBody* ground;
        float jf, js, lo, hi, maxF, maxS, engine, brake;
        float lf = 0, ls = 0;
        bool sliding = false;
    };
    void WritePose(int i);
    void LoadShares(std::vector<float>& w) const;

    WorldImpl& world_;
    BodyState& body_;
    std::vector<WheelCollider*> wheels_;
    std::vector<Extra> extra_;
    std::vector<float> shares_;  // kept from step to step, so no step allocates
    std::vector<Row> rows_;
};

}  // namespace kemudi::physics_detail
