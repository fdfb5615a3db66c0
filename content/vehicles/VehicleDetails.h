#pragma once
// The small parts that let a vehicle read from behind and from the side at the follow
// distance: dark rear-window pillars and sill, lamp housings, rubber bumper strips,
// number plates, and wheel arches with their dark wells. A few hundred triangles.
#include "content/vehicles/VehicleModel.h"

namespace kemudi::content {

// The text the template's number plates show until a name is written on them.
std::string PlateText(const VehicleDimensions& d);
// Builds "Details" under the model's "Model" object.
void BuildBodyDetails(GameObject& body, const VehicleDimensions& d);

}  // namespace kemudi::content
