#pragma once
// The cab seen from the driver's seat: the inside of the body (walls, roof lining,
// floor), the windscreen's frame and pillars, the dashboard with its instrument pod
// (speed and engine-speed dials, telltales), the steering wheel ("Steer"), the driver's
// seat and eye point ("DriverCam"), the interior mirror, the side mirrors, and on a bus
// the saloon behind (seats, grab rails).
#include "content/vehicles/VehicleModel.h"

namespace kemudi::content {

// Builds under the body ("Model") and fills the cab's members of `parts`.
void BuildCab(GameObject& body, const VehicleDimensions& d, VehicleModelParts& parts);

}  // namespace kemudi::content
