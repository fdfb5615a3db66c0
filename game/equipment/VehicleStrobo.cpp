#include "game/equipment/VehicleStrobo.h"

#include "engine/core/GameObject.h"
#include "game/equipment/FrameAnimatedLamp.h"
#include "game/equipment/VehicleLamp.h"
#include "game/parts/VehiclePart.h"

namespace kemudi {

namespace {
template <class Lamp> void Equip(Ref<GameObject>& field, Transform& root, const char* name) {
    GameObject* go = FindVehiclePart(root, name);
    // Assigned before the check, so a name that is not found clears the field.
    field = go;
    if (!go || go->GetComponent<Lamp>()) return;
    go->AddComponent<Lamp>();
    go->layer = VehicleLamp::kLampLayer;
}
}  // namespace

void VehicleStrobo::Generate() {
    Equip<StroboAtas>(Strobo1_0, transform(), "Strobo1_0");
    Equip<StroboAtas>(Strobo2_0, transform(), "Strobo2_0");
    Equip<StroboAtas>(Strobo3_0, transform(), "Strobo3_0");
    Equip<StroboBelakang>(StroboBelakang1_0, transform(), "StroboBelakang1_0");
    Equip<StroboBelakang>(StroboBelakang2_0, transform(), "StroboBelakang2_0");
}

}  // namespace kemudi
