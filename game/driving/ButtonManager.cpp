#include "game/driving/ButtonManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/driving/VehicleAudio.h"
#include "game/equipment/VehicleLamp.h"

namespace kemudi {

void ButtonManager::Start() {
    if (!Player) Player = GameObject::FindWithTag("Player");
    if (!Player) {
        Log::Warning("ButtonManager: no vehicle tagged Player");
    } else {
        vehicleAudio = Player->GetComponent<VehicleAudio>();
        vehicleController = Player->GetComponent<kemudi::VehicleController>();
        vehicleLamp = Player->GetComponent<VehicleLamp>();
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

// Lamp buttons: straight to the vehicle's lamps.
void ButtonManager::TombolLampu() { if (vehicleLamp) vehicleLamp->TombolLampu(); }
void ButtonManager::TombolSignalLeft() { if (vehicleLamp) vehicleLamp->TombolSignalLeft(); }
void ButtonManager::TombolSignalRight() { if (vehicleLamp) vehicleLamp->TombolSignalRight(); }
void ButtonManager::TombolHazard() { if (vehicleLamp) vehicleLamp->TombolHazard(); }
void ButtonManager::TombolBel() { if (vehicleLamp) vehicleLamp->TombolBel(); }
void ButtonManager::TombolMundur() { if (vehicleLamp) vehicleLamp->TombolMundur(); }
void ButtonManager::TombolMundurOff() { if (vehicleLamp) vehicleLamp->TombolMundurOff(); }
void ButtonManager::TombolRem() { if (vehicleLamp) vehicleLamp->TombolRem(); }
void ButtonManager::TombolRemOff() { if (vehicleLamp) vehicleLamp->TombolRemOff(); }

void ButtonManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("Speed", Speed);
}

}  // namespace kemudi
