#pragma once
// Shows a vehicle's name plate only where the player could see the vehicle: not while the
// vehicle is culled for distance, and not while something (a building, another vehicle,
// the player's own bus) stands between the camera and the plate, and never over the
// player's own vehicle, whose name the player knows.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class PlayerCulling;
namespace net {
class NetworkView;
}
class Rigidbody;

class NamePlate : public Behaviour {
public:
    Ref<GameObject> label;       // switched on and off
    Ref<PlayerCulling> culling;  // the vehicle's
    Ref<Rigidbody> vehicleBody;  // its own body does not hide its plate
    Ref<net::NetworkView> view;  // the vehicle's: the player's own plate stays hidden
    bool visible = true;

    void Describe(StateWriter& w) const override;

protected:
    void LateUpdate() override;
};

}  // namespace kemudi
