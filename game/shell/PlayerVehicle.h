#pragma once
// The local player's vehicle, for components nobody handed it to: the first object
// tagged "Player" offline; online, the one whose network view is this device's own.
#include "engine/core/GameObject.h"

namespace kemudi {

GameObject* FindPlayerVehicle();

}  // namespace kemudi
