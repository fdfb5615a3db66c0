#pragma once
// The cabin look buttons: turn the interior camera's pivot 40 degrees to a side while
// held, and back on release, two degrees per frame. Each press runs its own sequence;
// a quick press and release run side by side.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace kemudi {

class CameraRotate : public Behaviour {
public:
    bool isRotating = false;

    void KeKanan();  // look right
    void KeKiri();   // look left
    void NoKanan();  // back from the right
    void NoKiri();   // back from the left

    void Describe(StateWriter& w) const override;

private:
    Routine Turn(float step);
    Routine Return(float step);
    void Step(float degrees);
    int running_ = 0;
};

}  // namespace kemudi
