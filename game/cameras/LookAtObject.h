#pragma once
// Turns smoothly toward its target.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class LookAtObject : public Behaviour {
public:
    Ref<GameObject> target;
    float rotationSpeed = 5.0f;

protected:
    void Update() override;
};

}  // namespace kemudi
