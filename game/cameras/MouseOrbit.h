#pragma once
// Orbits round its target about the world's up axis with the horizontal mouse movement.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class MouseOrbit : public Behaviour {
public:
    Ref<GameObject> target;
    float rotationSpeed = 2.0f;

protected:
    void Update() override;

private:
    bool reported_ = false;  // the missing target is logged once, not every frame
};

}  // namespace kemudi
