/*
 * Sets the visibility of two objects from the flags of a VehicleLamp, the hazard showing both.
 */
#include "game/equipment/SignalStrips.h"

#include "engine/core/GameObject.h"
#include "game/equipment/VehicleLamp.h"

namespace kemudi {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    // SetActive is called on a change only, not every frame.
    if (go && go->ActiveSelf() != on) go->SetActive(on);
}
}  // namespace

void SignalStrips::LateUpdate() {
    if (!vehicleLamp) return;
    Show(RetingKiri, vehicleLamp->isKiri || vehicleLamp->isHazard);
    Show(RetingKanan, vehicleLamp->isKanan || vehicleLamp->isHazard);
}

}  // namespace kemudi
