#pragma once
// Authoring: gives a vehicle's strobe variants their animated-lamp components.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class VehicleStrobo : public Behaviour {
public:
    Ref<GameObject> Strobo1_0, Strobo2_0, Strobo3_0, StroboBelakang1_0, StroboBelakang2_0;

    // Finds the five strobe objects by name; the roof ones get a StroboAtas, the rear ones
    // a StroboBelakang where they have none, and each object that got one moves to the
    // lamp layer.
    void Generate();
};

}  // namespace kemudi
