#pragma once
// A crash the driver feels: a hit on the body faster than a walking pace sounds, louder the
// harder it was, and shakes the camera that follows this vehicle. Small knocks (parking
// against a kerb, a door brushing a wall) stay silent.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioSource;

class VehicleCrash : public Behaviour {
public:
    Ref<AudioSource> crashSound;
    float minSpeed = 3.0f;    // m/s into the contact below which nothing happens
    float fullSpeed = 20.0f;  // m/s at which it sounds and shakes its most
    int crashes = 0;
    float lastImpact = 0.0f;  // m/s, of the last crash

    // 0..1 for an impact speed (m/s into the contact).
    float Strength(float impactSpeed) const;

    void Describe(StateWriter& w) const override;

protected:
    void OnCollisionEnter(Collision& collision) override;
};

}  // namespace kemudi
