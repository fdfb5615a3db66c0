#pragma once
// Marks a lane point object for the authoring view; no data, no behaviour.
#include "engine/core/Component.h"

namespace kemudi {

class TrafficPoint : public Behaviour {
public:
    std::string TypeName() const override { return "TrafficPoint"; }
};

}  // namespace kemudi
