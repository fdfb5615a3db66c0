/*
 * Each frame swings the object round its target by the mouse axis times rotationSpeed.
 */
#include "game/cameras/MouseOrbit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace kemudi {

void MouseOrbit::Update() {
    if (!target) {
        if (!reported_) Log::Error("Target object is not set for camera orbit!");
        reported_ = true;
        return;
    }
    // Rearms the message, so losing the target again is logged again.
    reported_ = false;
    transform().RotateAround(target->transform().Position(), Vec::Up,
                             Input::GetAxis("Mouse X") * rotationSpeed);
}

}  // namespace kemudi
