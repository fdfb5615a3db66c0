#include "game/equipment/VehicleDoors.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "game/parts/VehiclePart.h"

namespace kemudi {

namespace {
GameObject* FindOrDummy(Transform& root, std::string_view name) {
    if (GameObject* go = FindVehiclePart(root, name)) return go;
    // Several missing doors share this one object, so their fields can be equal. The result is
    // null only if Dummy is missing too.
    return FindVehiclePart(root, "Dummy");
}
std::string_view NameOf(const Ref<GameObject>& r) {
    return r ? std::string_view(r->name) : std::string_view();
}
}  // namespace

// Each run overwrites these four fields, even ones set by hand, and leaves PintuDouble1 and
// PintuDouble2 as they are.
void VehicleDoors::Generate() {
    PintuKiri = FindOrDummy(transform(), "Pintu_Kiri");
    PintuKanan = FindOrDummy(transform(), "Pintu_Kanan");
    PintuAtas = FindOrDummy(transform(), "Pintu_Mesin");
    PintuBawah = FindOrDummy(transform(), "Pintu_Bagasi");
}

void VehicleDoors::Describe(StateWriter& w) const {
    w.Field("PintuKiri", NameOf(PintuKiri));
    w.Field("PintuDouble1", NameOf(PintuDouble1));
    w.Field("PintuDouble2", NameOf(PintuDouble2));
    w.Field("PintuKanan", NameOf(PintuKanan));
    w.Field("PintuAtas", NameOf(PintuAtas));
    w.Field("PintuBawah", NameOf(PintuBawah));
}

}  // namespace kemudi
