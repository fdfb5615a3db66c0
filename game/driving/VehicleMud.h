#pragma once
// Throws mud from all four wheels while any wheel touches ground tagged "Mud" above a
// speed threshold.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class ParticleSystem;
class Rigidbody;
class VehicleController;

class VehicleMud : public Behaviour {
public:
    Ref<ParticleSystem> MudFL, MudFR, MudRL, MudRR;
    Ref<VehicleController> vehicleController;
    Ref<Rigidbody> rb;
    float SpeedThreshold = 10.0f;  // metres per second x 3.2, as the engine audio measures

    bool Throwing() const { return throwing_; }
    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    bool throwing_ = false;
};

}  // namespace kemudi
