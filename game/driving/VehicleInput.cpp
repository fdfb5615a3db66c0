#include "game/driving/VehicleInput.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/vehicle/VehicleController.h"
#include "game/input/DriveControls.h"
#include "net/views/NetworkView.h"

namespace kemudi {

// The step s is per call, not per second: going from 0 to 1 at 0.05 takes about 20 physics steps.
// Landing exactly on t when it is within s prevents swinging around it.
float VehicleInput::Approach(float v, float t, float s) {
    if (std::fabs(t - v) <= s) return t;
    return t - v >= 0.0f ? v + s : v - s;
}

void VehicleInput::Start() {
    networkView = GetComponent<net::NetworkView>();
    vehicleController = GetComponent<VehicleController>();
}

void VehicleInput::FixedUpdate() {
    const std::string gameType = prefs::GameType.Get();
    if (gameType == "Offline") {
        GetInput();
        ApplyInput();
    } else if (gameType == "Online") {
        // A copy of another player's vehicle applies what its stream wrote.
        if (networkView && networkView->IsMine()) GetInput();
        ApplyInput();
    }
}

VehicleInput::Values VehicleInput::Step(Values v, const DriveControls& c) {
    const float steering = c.Steering();
    if (c.controller == "Arrow")
        v.Steer = Approach(v.Steer, steering, 0.05f);
    else if (c.controller == "Tilt")
        v.Steer = Approach(v.Steer, steering, 0.1f);
    else
        v.Steer = steering;  // the wheel is followed as it stands
    v.Accell = Approach(v.Accell, c.targets.accel, 0.05f);
    v.Brake = Approach(v.Brake, c.targets.brake, 0.1f);
    v.Handbrake = Approach(v.Handbrake, c.targets.handbrake, 0.5f);
    return v;
}

void VehicleInput::GetInput() {
    const Values v = Step({Steer, Accell, Brake, Handbrake}, DriveControls::Now());
    Steer = v.Steer;
    Accell = v.Accell;
    Brake = v.Brake;
    Handbrake = v.Handbrake;
}

void VehicleInput::ApplyInput() {
    if (!vehicleController) return;
    vehicleController->SetInputs(Steer, Accell, Brake, Handbrake);
}

void VehicleInput::Describe(StateWriter& w) const {
    w.Field("Steer", Steer);
    w.Field("Accell", Accell);
    w.Field("Brake", Brake);
    w.Field("Handbrake", Handbrake);
}

}  // namespace kemudi
