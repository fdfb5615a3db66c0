#pragma once
// The hub behind the driving screen's buttons: finds the player's vehicle and its driver,
// hands them to the camera rig and the walking camera, switches between the driving and
// the walking controls when the player gets out or in, and shows the get-in and get-out
// buttons when they apply.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class CameraController;
class CharacterCamera;
class CharacterManager;
class VehicleAudio;
class VehicleController;
class VehicleLamp;
class VehicleWiper;

class ButtonManager : public Behaviour {
public:
    Ref<GameObject> MinimapFolder;  // hidden while walking
    Ref<CameraController> cameraController;
    Ref<kemudi::CharacterCamera> characterCamera;
    // Set by the spawner before the first frame; else the player's own tagged vehicle.
    Ref<GameObject> Player;
    Ref<kemudi::VehicleController> vehicleController;  // the kit component
    Ref<GameObject> Driver;  // the driver character, held by the engine-audio component
    Ref<kemudi::CharacterManager> characterManager;
    Ref<VehicleAudio> vehicleAudio;
    Ref<GameObject> CharacterController;              // walking controls panel
    Ref<GameObject> VehicleController;                // driving controls panel
    Ref<GameObject> tombolNaik;                       // get in
    Ref<GameObject> tombolTurun;                      // get out
    Ref<GameObject> tombolCrane;                      // shown only while driving
    Ref<Behaviour> keyboardDriving, keyboardWalking;  // desktop keys, one set at a time
    bool SensorButtonDriving = false;                 // the driver stands in a door zone
    int Speed = 0;                                    // the vehicle speed, truncated toward zero

    static constexpr float kPanelDelay = 0.5f;  // seconds before the driving panel returns

    void TombolWalk();
    void TombolRide();
    void TombolDancing(int gerakan);

    // The vehicle's lamps, signals, bell, and the reverse and brake lamps' press/release.
    Ref<VehicleLamp> vehicleLamp;
    Ref<VehicleWiper> vehicleWiper;
    void TombolWiper();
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

private:
    bool Walking() const;
};

}  // namespace kemudi
