#pragma once
// Left on some scene objects by the building authoring tool; empty.
#include "engine/core/Component.h"

namespace kemudi {

class BuildingGenerator : public Behaviour {
public:
    std::string TypeName() const override { return "BuildingGenerator"; }
};

}  // namespace kemudi
