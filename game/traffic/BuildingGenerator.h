#pragma once
// Left on some scene objects by the building authoring tool; empty.
#include "engine/core/Component.h"

namespace kemudi {

class BuildingGenerator : public Behaviour {};

}  // namespace kemudi
