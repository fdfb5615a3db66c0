#include "game/driving/VehicleInput.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/vehicle/VehicleController.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"
#include "net/views/NetworkView.h"

namespace kemudi {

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

void VehicleInput::GetInput() {
    const std::string controller = prefs::Controller.Get();
    if (controller == "Arrow") {
        Steer = Approach(Steer, GameInput::steerAmount, 0.05f);
    } else if (controller == "Tilt") {
        Steer = Approach(Steer, Setir::TiltInput(), 0.1f);
    } else {
        Steer = Setir::GetInput();
    }
    Accell = Approach(Accell, GameInput::accelAmount, 0.05f);
    Brake = Approach(Brake, GameInput::brakeAmount, 0.1f);
    Handbrake = Approach(Handbrake, GameInput::handbrakeAmount, 0.5f);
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
