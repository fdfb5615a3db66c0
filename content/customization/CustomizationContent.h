#pragma once
// Customization content: the eight built-in liveries ("Livery/Livery 1" ...), the 25 rim
// models ("Rims/Rims 1" ...), and on each vehicle template the variant children
// "Mods/<key>_<n>" of the fifteen mod keys, the four rims and the VehicleMod that drives
// them.
#include <string>

namespace kemudi {
class GameObject;
}

namespace kemudi::content {

struct VehicleDimensions;
struct VehicleModelParts;

// Once per runtime, before a vehicle is made.
void RegisterCustomizationContent();
// Called by the vehicle template builder once its model stands; vehicleId is the
// template's position in the vehicle list.
void AddVehicleCustomization(GameObject& root, const VehicleModelParts& parts,
                             const VehicleDimensions& d, int vehicleId);

}  // namespace kemudi::content
