#pragma once
// Left on some scene objects by the authoring tools; empty.
#include "engine/core/Component.h"

namespace kemudi {

class MeshSize : public Behaviour {};

}  // namespace kemudi
