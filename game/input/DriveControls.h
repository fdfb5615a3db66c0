#pragma once
// One physics step's reading of the controls, as a value: the hub's targets, the
// on-screen wheel's and the tilt's steering, and the controls the player chose. The
// vehicle steps from it and the driver camera leans with it; nothing below reads the
// class-wide state again.
#include <string>

#include "game/input/GameInput.h"

namespace kemudi {

struct DriveControls {
    InputTargets targets;
    float wheel = 0.0f;                // the on-screen wheel's normalized output, -1..1
    float tilt = 0.0f;                 // the tilt steering value
    std::string controller = "Steer";  // "Steer", "Arrow" or "Tilt"; anything else steers

    // The steering the chosen controls ask for, before any smoothing.
    float Steering() const;

    // The controls as they stand: the hub, the wheel and the "Controller" setting.
    static DriveControls Now();
};

}  // namespace kemudi
