#pragma once
// The drivable vehicles, registered as templates in the order of their vehicle ids:
// 0 "Vehicles/Van", 1 "Vehicles/BusKota" (city bus), 2 "Vehicles/BusAntarKota"
// (long-distance bus). Each is tagged "Player" and carries the vehicle kit, the driving
// input, the engine sound, the view settings, the manager, a network view and the
// vehicle stream, doors and wipers.
#include <string>
#include <vector>

namespace kemudi::content {

const std::vector<std::string>& VehicleTemplateNames();
// The position of a vehicle template in the vehicle list (its VehicleID).
int VehicleIdOf(const std::string& templateName);
void RegisterVehicleTemplates();

}  // namespace kemudi::content
