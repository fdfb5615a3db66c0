#pragma once
// The horn panel of the driving screen: shows the horn families unlocked for the
// current vehicle in the garage and hands the panel's numbered buttons to the
// player's own vehicle's horns.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class TeloletManager;

class BasuriControl : public Behaviour {
public:
    Ref<GameObject> Player;  // the player's own vehicle, found when the panel is enabled
    Ref<TeloletManager> teloletManager;
    int VehicleID = 0;
    // Family panels, each shown when its key holds 3 for this vehicle.
    Ref<GameObject> Sirene, TeloletV3, TeloletV4;

    void TombolSirene(int nomor);
    void TombolTeloletV3(int nomor);
    void TombolTeloletV4(int nomor);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace kemudi
