#pragma once
// Turns the player object about its own up axis with the horizontal mouse movement.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class CameraOrbit : public Behaviour {
public:
    Ref<GameObject> player;
    float rotationSpeed = 2.0f;

protected:
    void Update() override;
};

}  // namespace kemudi
