#include "game/play/EquipmentKeys.h"

#include "engine/input/Input.h"
#include "engine/core/GameObject.h"
#include "game/equipment/LampController.h"
#include "game/equipment/TeloletManager.h"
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
        if (DialogKeys::Pressed("O")) l->TombolLampuStrobo();
        const bool beam = keys_.Held("J");
        if (beam != highBeam_) (highBeam_ = beam) ? l->TombolLampuJauh() : l->TombolLampuJauhMati();
    }
    const bool braking = keys_.Held("Space");
    if (braking != braking_) (braking_ = braking) ? hub->TombolRem() : hub->TombolRemOff();
    const bool down = keys_.Held("Down");
    const bool reversing = keys_.Held("S") || down;
    if (reversing != reversing_)
        (reversing_ = reversing) ? hub->TombolMundur() : hub->TombolMundurOff();
    // The plain horn sounds while K is held.
    const bool horn = keys_.Held("K");
    if (horn != horn_) Horn(horn_ = horn);
}

void EquipmentKeys::Horn(bool on) {
    GameObject* vehicle = hub ? hub->Player.Get() : nullptr;
    auto* horns = vehicle ? vehicle->GetComponent<TeloletManager>() : nullptr;
    if (horns) on ? horns->TombolKlakson() : horns->TombolKlaksonOff();
}

// A key held while the panel goes away must not leave a lamp lit or the beeper going.
void EquipmentKeys::OnDisable() {
    if (hub && braking_) hub->TombolRemOff();
    if (hub && reversing_) hub->TombolMundurOff();
    if (lamps && highBeam_) lamps->TombolLampuJauhMati();
    if (horn_) Horn(false);
    braking_ = reversing_ = horn_ = highBeam_ = false;
}

}  // namespace kemudi
