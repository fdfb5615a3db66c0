#pragma once
// A plain follow camera for scenes without the rig: eases to a point behind and above
// its target and looks at it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class CameraFollow : public Behaviour {
public:
    Ref<GameObject> target;
    float distance = 5.0f;
    float height = 3.0f;
    float smoothSpeed = 5.0f;

protected:
    void LateUpdate() override;

private:
    bool reported_ = false;  // the missing target is logged once, not every frame
};

}  // namespace kemudi
