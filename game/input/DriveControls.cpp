#include "game/input/DriveControls.h"

#include "game/input/Setir.h"
#include "game/prefs/GamePrefs.h"

namespace kemudi {

float DriveControls::Steering() const {
    if (controller == "Arrow") return targets.steer;
    if (controller == "Tilt") return tilt;
    return wheel;
}

DriveControls DriveControls::Now() {
    DriveControls c;
    c.targets = GameInput::Targets();
    c.wheel = Setir::GetInput();
    c.tilt = Setir::TiltInput();
    c.controller = prefs::Controller.Get();
    return c;
}

}  // namespace kemudi
