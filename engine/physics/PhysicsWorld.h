#pragma once
// The physics of one runtime: a Bullet dynamics world stepped in the engine's fixed step
// (0.02 s), after every FixedUpdate. Created on first use through
// Runtime::Current().Get<PhysicsWorld>(). Order of a step:
//   1. step listeners (the vehicle kit) turn their inputs into wheel torques;
//   2. transforms moved by hand move their bodies and colliders;
//   3. one Bullet step;
//   4. body poses are written to their transforms; wheel readings are updated;
//   5. trigger enter/stay/exit and collision enter/exit are delivered, in creation order.
#include <cstdint>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsTypes.h"

namespace kemudi {

class Collider;
class Rigidbody;
class WheelCollider;

namespace physics_detail {
class WorldImpl;
}

// Engine code that must act inside each physics step (before and after Bullet's step).
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void PrePhysicsStep(float /*dt*/) {}
    virtual void PostPhysicsStep(float /*dt*/) {}
};

class PhysicsWorld : public Service {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld& Get();   // creates it if needed
    static PhysicsWorld* Find();  // null if the runtime has none yet

    void PhysicsStep(float dt) override;
    void Animate(float dt) override;
    void EndFrame() override;

    // Listeners run in the order they were added.
    void AddStepListener(PhysicsStepListener& l);
    void RemoveStepListener(PhysicsStepListener& l);

    std::int64_t StepCount() const;
    int BodyCount() const;
    int ColliderCount() const;

    physics_detail::WorldImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace kemudi
