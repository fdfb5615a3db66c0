#pragma once
// The running signal strips of a vehicle: each side's strip (the object with its
// RetingKiri or RetingKanan lamp) is shown while that side's signal or the hazard is on,
// so its frames run; hidden, the strip is gone. It follows the vehicle's own VehicleLamp,
// so every copy of the vehicle online shows what its signals do.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class VehicleLamp;

class SignalStrips : public Behaviour {
public:
    Ref<VehicleLamp> vehicleLamp;
    Ref<GameObject> RetingKiri, RetingKanan;

protected:
    void LateUpdate() override;
};

}  // namespace kemudi
