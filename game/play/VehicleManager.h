#pragma once
// On every drivable vehicle: switches the vehicle's online parts by the game type, and
// silences a vehicle shown in the menu's showroom.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class VehicleAudio;
class VehicleNetwork;

class VehicleManager : public Behaviour {
public:
    Ref<GameObject> Audio;  // child with the vehicle's sound sources
    Ref<VehicleAudio> vehicleAudio;
    Ref<net::NetworkView> networkView;
    Ref<VehicleNetwork> vehicleNetwork;
    Ref<GameObject> Online;  // child with the parts that exist only online

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
