#pragma once
// The driver of a vehicle template: the "Driver" object seated at the wheel (its model
// comes from "Character/"), the hand and foot targets on the wheel and pedals, where the
// driver stands after getting out ("PersonPoint") and the door zone that lets it back in
// ("DoorSensor", tagged "BikeTrigger").
namespace kemudi {
class GameObject;
}

namespace kemudi::content {

struct VehicleModelParts;
struct VehicleDimensions;

// Call after the vehicle's engine sound and view are on the root.
GameObject& AddDriver(GameObject& root, const VehicleModelParts& parts, const VehicleDimensions& d);

}  // namespace kemudi::content
