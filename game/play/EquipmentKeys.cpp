#include "game/play/EquipmentKeys.h"

#include "engine/input/Input.h"
#include "game/equipment/LampController.h"
#include "game/play/ButtonManager.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

void EquipmentKeys::Update() {
    if (!hub) return;
    if (DialogKeys::Pressed("L")) hub->TombolLampu();
    if (DialogKeys::Pressed("Q")) hub->TombolSignalLeft();
    if (DialogKeys::Pressed("E")) hub->TombolSignalRight();
    if (DialogKeys::Pressed("H")) hub->TombolHazard();
    if (DialogKeys::Pressed("N")) hub->TombolBel();
    if (DialogKeys::Pressed("V")) hub->TombolWiper();
    if (LampController* l = lamps.Get()) {
        if (DialogKeys::Pressed("K")) l->TombolLampuStrobo();
        const bool beam = keys_.Held("J");
        if (beam != highBeam_) (highBeam_ = beam) ? l->TombolLampuJauh() : l->TombolLampuJauhMati();
    }
    const bool braking = keys_.Held("Space");
    if (braking != braking_) (braking_ = braking) ? hub->TombolRem() : hub->TombolRemOff();
    const bool down = keys_.Held("Down");
    const bool reversing = keys_.Held("S") || down;
    if (reversing != reversing_)
        (reversing_ = reversing) ? hub->TombolMundur() : hub->TombolMundurOff();
}

// A key held while the panel goes away must not leave a lamp lit or the beeper going.
void EquipmentKeys::OnDisable() {
    if (hub && braking_) hub->TombolRemOff();
    if (hub && reversing_) hub->TombolMundurOff();
    if (lamps && highBeam_) lamps->TombolLampuJauhMati();
    braking_ = reversing_ = highBeam_ = false;
}

}  // namespace kemudi
