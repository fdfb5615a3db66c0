#pragma once
// Press feedback: the button grows a little while held and returns on release.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

class ButtonScaleOnClick : public Behaviour {
public:
    Vec3 from{1.0f, 1.0f, 1.0f};   // released
    Vec3 to{1.05f, 1.05f, 1.05f};  // pressed

protected:
    void Start() override;
};

}  // namespace kemudi
