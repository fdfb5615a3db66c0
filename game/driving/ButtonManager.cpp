#include "game/driving/ButtonManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/driving/VehicleAudio.h"

namespace kemudi {

void ButtonManager::Start() {
    if (!Player) Player = GameObject::FindWithTag("Player");
    if (!Player) {
        Log::Warning("ButtonManager: no vehicle tagged Player");
    } else {
        vehicleAudio = Player->GetComponent<VehicleAudio>();
        vehicleController = Player->GetComponent<kemudi::VehicleController>();
        if (vehicleAudio) Driver = vehicleAudio->Driver;
        // The rig notices the new target itself and takes its view settings.
        if (cameraController) cameraController->Player = Player;
    }
    if (CharacterController) CharacterController->SetActive(false);
    if (VehicleController) VehicleController->SetActive(true);
}

void ButtonManager::Update() {
    if (vehicleAudio) Speed = static_cast<int>(vehicleAudio->Speed);
}

void ButtonManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("Speed", Speed);
}

}  // namespace kemudi
