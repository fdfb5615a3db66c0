#pragma once
// The vehicle's state stream: the owner's four driving inputs and pose, read back by
// every other copy, and the owner's nickname on the name and number plates. For now it
// only holds its parts; the vehicle's manager switches it on online and off offline.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class Text;
class VehicleInput;

class VehicleNetwork : public Behaviour {
public:
    Ref<net::NetworkView> networkView;
    Ref<VehicleInput> vehicleInput;
    // The pose received from the owner, which a copy is pulled toward.
    Vec3 targetPosition{0.0f};
    Quat targetRotation{1, 0, 0, 0};
    Ref<Text> nama;        // name plate above the vehicle
    Ref<Text> FrontPlate;  // number plates
    Ref<Text> RearPlate;

    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
