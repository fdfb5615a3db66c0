#include "game/equipment/VehicleDoors.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

namespace {
GameObject* FindOrDummy(std::string_view name) {
    if (GameObject* go = GameObject::Find(name)) return go;
    return GameObject::Find("Dummy");
}
std::string_view NameOf(const Ref<GameObject>& r) {
    return r ? std::string_view(r->name) : std::string_view();
}
}  // namespace

void VehicleDoors::Generate() {
    PintuKiri = FindOrDummy("Pintu_Kiri");
    PintuKanan = FindOrDummy("Pintu_Kanan");
    PintuAtas = FindOrDummy("Pintu_Mesin");
    PintuBawah = FindOrDummy("Pintu_Bagasi");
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
