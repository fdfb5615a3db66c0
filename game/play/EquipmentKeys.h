#pragma once
// Desktop keys for the vehicle's equipment, through the same hub as the on-screen
// buttons: L lamps, Q and E signals, H hazard, N bell, K the horn (while held), V wipers,
// J high beam (while held), O strobes; the brake key (Space) and the
// reverse keys (Down, S) light the brake and reverse lamps while held. Sits on the
// driving panel, so it rests while the player walks.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

class ButtonManager;
class LampController;

class EquipmentKeys : public Behaviour {
public:
    Ref<ButtonManager> hub;
    Ref<LampController> lamps;  // the high beam and the strobes

protected:
    void Update() override;
    void OnDisable() override;

private:
    DialogKeys keys_;
    void Horn(bool on);
    bool braking_ = false, reversing_ = false, horn_ = false, highBeam_ = false;
};

}  // namespace kemudi
