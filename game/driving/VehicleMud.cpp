/*
 * Turns the mud effects on and off from the state of the wheels. Awake finds the vehicle kit and
 * the body; each Update then reduces speed and wheel contacts to one flag, which drives all four
 * particle systems together.
 */
#include "game/driving/VehicleMud.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/vehicle/VehicleController.h"

namespace kemudi {

void VehicleMud::Awake() {
    vehicleController = GetComponent<VehicleController>();
    rb = GetComponent<Rigidbody>();
}

void VehicleMud::Update() {
    if (!vehicleController || !rb) return;
    // With the default threshold of 10, 3 m/s gives 9.6 and throws nothing, while 4 m/s gives 12.8
    // and does.
    const float speed = glm::length(rb->Velocity()) * 3.2f;
    bool muddy = false;
    for (const auto& wheel : vehicleController->wheels) {
        WheelHit hit;
        if (wheel.collider && wheel.collider->GetGroundHit(hit) && hit.collider &&
            hit.collider->CompareTag("Mud") && speed > SpeedThreshold) {
            muddy = true;
            break;
        }
    }
    throwing_ = muddy;
    for (ParticleSystem* p : {MudFL.Get(), MudFR.Get(), MudRL.Get(), MudRR.Get()}) {
        if (!p) continue;
        // Play and Stop are called only when a system's state differs from the flag, not on every
        // frame.
        if (muddy && !p->IsPlaying())
            p->Play();
        else if (!muddy && p->IsPlaying())
            p->Stop();
    }
}

void VehicleMud::Describe(StateWriter& w) const { w.Field("throwing", throwing_); }

}  // namespace kemudi
