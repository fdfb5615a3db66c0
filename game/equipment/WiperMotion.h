#pragma once
// Sweeps the wiper arms of a VehicleWiper while its sound object is shown (the wipers
// are running): out and back about each arm pivot's local z, one stroke a period. When
// switched off, the stroke under way is finished, so the arms always come to rest down.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class VehicleWiper;

class WiperMotion : public Behaviour {
public:
    Ref<VehicleWiper> wiper;  // found on this object when not set
    float period = 1.4f;      // seconds for out and back
    float sweepAngle = 100.0f;
    // Turn for the left arm; the right one turns the other way (they rest pointing at
    // each other and both lift across the glass).
    float direction = 1.0f;

    float phase = 0.0f;           // 0..1 through the stroke; 0 at rest
    int strokes = 0;              // strokes finished since the start
    float sinceStroke = 1000.0f;  // seconds since the arms last crossed the glass

    bool Running() const;
    float Angle() const;  // the arms' angle now, degrees from rest

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
