#pragma once
// The hub behind the driving screen's buttons: finds the player's vehicle, hands it to
// the camera rig, and keeps the vehicle's speed for the panel.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class CameraController;
class VehicleAudio;
class VehicleController;
class VehicleLamp;

class ButtonManager : public Behaviour {
public:
    Ref<CameraController> cameraController;
    // Set by the offline spawner before the first frame; else found by the "Player" tag.
    Ref<GameObject> Player;
    Ref<kemudi::VehicleController> vehicleController;  // the kit component
    Ref<GameObject> Driver;  // the driver character, held by the engine-audio component
    Ref<VehicleAudio> vehicleAudio;
    Ref<GameObject> CharacterController;  // walking controls panel
    Ref<GameObject> VehicleController;    // driving controls panel
    int Speed = 0;  // the vehicle speed, truncated toward zero

    // The vehicle's lamps, signals, bell, and the reverse and brake lamps' press/release.
    Ref<VehicleLamp> vehicleLamp;
    void TombolLampu();
    void TombolSignalLeft();
    void TombolSignalRight();
    void TombolHazard();
    void TombolBel();
    void TombolMundur();
    void TombolMundurOff();
    void TombolRem();
    void TombolRemOff();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
