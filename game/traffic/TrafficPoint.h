#pragma once
// Marks a lane point object for the authoring view; no data, no behaviour.
#include "engine/core/Component.h"

namespace kemudi {

class TrafficPoint : public Behaviour {};

}  // namespace kemudi
