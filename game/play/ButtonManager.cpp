#include "game/play/ButtonManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/character/CharacterCamera.h"
#include "game/character/CharacterManager.h"
#include "game/parts/PlayerVehicle.h"
#include "game/driving/VehicleAudio.h"
#include "game/equipment/VehicleLamp.h"
#include "game/equipment/VehicleWiper.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void ButtonManager::Start() {
    if (!Player) Player = FindPlayerVehicle();
    if (!Player) {
        Log::Warning("ButtonManager: no vehicle tagged Player");
    } else {
        vehicleAudio = Player->GetComponent<VehicleAudio>();
        vehicleController = Player->GetComponent<kemudi::VehicleController>();
        vehicleLamp = Player->GetComponent<VehicleLamp>();
        vehicleWiper = Player->GetComponent<VehicleWiper>();
        if (vehicleAudio) Driver = vehicleAudio->Driver;
        if (characterCamera && Driver) characterCamera->target = Driver;
        // The rig notices the new target itself and takes its view settings.
        if (cameraController) cameraController->Player = Player;
        if (Driver) characterManager = Driver->GetComponent<kemudi::CharacterManager>();
    }
    Show(CharacterController, false);
    Show(VehicleController, true);
    if (keyboardWalking) keyboardWalking->SetEnabled(false);
}

bool ButtonManager::Walking() const { return characterManager && !characterManager->Driving; }

void ButtonManager::Update() {
    if (vehicleAudio) Speed = static_cast<int>(vehicleAudio->Speed);
    SensorButtonDriving = characterManager && characterManager->SensorButtonDriving;
    Show(tombolNaik, SensorButtonDriving);
    Show(tombolTurun, Speed == 0);
    // F gets out or in, where the on-screen button would.
    if (DialogKeys::Pressed("F") && characterManager) {
        if (!Walking() && Speed == 0)
            TombolWalk();
        else if (Walking() && SensorButtonDriving)
            TombolRide();
    }
}

void ButtonManager::TombolWalk() {
    Show(MinimapFolder, false);
    if (cameraController) cameraController->SetEnabled(false);
    if (characterCamera) characterCamera->SetEnabled(true);
    Show(CharacterController, true);
    Show(VehicleController, false);
    Show(tombolCrane, false);
    if (keyboardDriving) keyboardDriving->SetEnabled(false);
    if (keyboardWalking) keyboardWalking->SetEnabled(true);
    if (characterManager) characterManager->turunKendaraan();
}

void ButtonManager::TombolRide() {
    Show(MinimapFolder, true);
    if (cameraController) {
        cameraController->SetEnabled(true);
        cameraController->CameraFollow();
    }
    if (characterCamera) characterCamera->SetEnabled(false);
    Show(CharacterController, false);
    Show(tombolCrane, true);
    if (keyboardWalking) keyboardWalking->SetEnabled(false);
    if (keyboardDriving) keyboardDriving->SetEnabled(true);
    if (characterManager) characterManager->naikKendaraan();
    // Each press waits on its own; every one of them only shows the panel.
    Ref<GameObject> panel = VehicleController;
    Invoke([panel] { Show(panel, true); }, kPanelDelay);
}

void ButtonManager::TombolDancing(int gerakan) {
    if (characterManager) characterManager->PlayDancing(gerakan);
}

// Lamp buttons: straight to the vehicle's lamps.
void ButtonManager::TombolWiper() {
    if (vehicleWiper) vehicleWiper->TombolWiper();
}

void ButtonManager::TombolLampu() {
    if (vehicleLamp) vehicleLamp->TombolLampu();
}
void ButtonManager::TombolSignalLeft() {
    if (vehicleLamp) vehicleLamp->TombolSignalLeft();
}
void ButtonManager::TombolSignalRight() {
    if (vehicleLamp) vehicleLamp->TombolSignalRight();
}
void ButtonManager::TombolHazard() {
    if (vehicleLamp) vehicleLamp->TombolHazard();
}
void ButtonManager::TombolBel() {
    if (vehicleLamp) vehicleLamp->TombolBel();
}
void ButtonManager::TombolMundur() {
    if (vehicleLamp) vehicleLamp->TombolMundur();
}
void ButtonManager::TombolMundurOff() {
    if (vehicleLamp) vehicleLamp->TombolMundurOff();
}
void ButtonManager::TombolRem() {
    if (vehicleLamp) vehicleLamp->TombolRem();
}
void ButtonManager::TombolRemOff() {
    if (vehicleLamp) vehicleLamp->TombolRemOff();
}

void ButtonManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("Speed", Speed);
    w.Field("SensorButtonDriving", SensorButtonDriving);
}

}  // namespace kemudi
