#pragma once
// Marks a lane point object being edited in the authoring view; no data, no behaviour.
#include "engine/core/Component.h"

namespace kemudi {

class PointEditor : public Behaviour {};

}  // namespace kemudi
