#include "game/online/VehicleNetwork.h"

#include "engine/core/StateWriter.h"

namespace kemudi {

void VehicleNetwork::Describe(StateWriter& w) const { w.Field("targetPosition", targetPosition); }

}  // namespace kemudi
