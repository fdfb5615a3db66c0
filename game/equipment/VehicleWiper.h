#pragma once
// The wipers of a vehicle template: the pivot, the two arms and their sound. The wiper
// button (and key) switches them on or off through the equipment action rule, so every
// player sees and hears them, later joiners included. Running is the sound object shown:
// its loop plays and the arms' motion (WiperMotion) follows it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

namespace net {
class NetworkView;
}

class VehicleWiper : public Behaviour {
public:
    Ref<GameObject> Wiper;              // the wiper pivot
    Ref<GameObject> WiperKiri;          // left arm
    Ref<GameObject> WiperKanan;         // right arm
    Ref<GameObject> SuaraWiper;         // wiper sound object
    Ref<net::NetworkView> networkView;  // fetched on creation from this object
    bool isRunning = false;

    void TombolWiper();
    void RPC_Wiper();

    // Authoring: takes "Wiper", "wiper-kiri", "wiper-kanan" and "wiper_Suara" from the
    // scene and puts the pivot at the front face of the vehicle's box collider.
    void Generate();
    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
