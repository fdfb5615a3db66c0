#include "game/play/EquipmentKeys.h"

#include "engine/input/Input.h"
#include "game/play/ButtonManager.h"

namespace kemudi {

void EquipmentKeys::Update() {
    if (!hub) return;
    if (Input::GetKeyDown("L")) hub->TombolLampu();
    if (Input::GetKeyDown("Q")) hub->TombolSignalLeft();
    if (Input::GetKeyDown("E")) hub->TombolSignalRight();
    if (Input::GetKeyDown("H")) hub->TombolHazard();
    if (Input::GetKeyDown("N")) hub->TombolBel();
    const bool braking = Input::GetKey("Space");
    if (braking != braking_) (braking_ = braking) ? hub->TombolRem() : hub->TombolRemOff();
    const bool reversing = Input::GetKey("Down") || Input::GetKey("S");
    if (reversing != reversing_)
        (reversing_ = reversing) ? hub->TombolMundur() : hub->TombolMundurOff();
}

// A key held while the panel goes away must not leave a lamp lit or the beeper going.
void EquipmentKeys::OnDisable() {
    if (hub && braking_) hub->TombolRemOff();
    if (hub && reversing_) hub->TombolMundurOff();
    braking_ = reversing_ = false;
}

}  // namespace kemudi
