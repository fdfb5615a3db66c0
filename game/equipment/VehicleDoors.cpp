#include "game/equipment/VehicleDoors.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

namespace {
// Depth-first below root, inactive objects included.
GameObject* FindBelow(Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (child->gameObject().name == name) return &child->gameObject();
        if (GameObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}
// The vehicle's own object of that name first: with several vehicles in the scene a
// scene-wide search would hand this vehicle another one's door.
GameObject* FindNamed(Transform& root, std::string_view name) {
    if (GameObject* go = FindBelow(root, name)) return go;
    return GameObject::Find(name);
}
GameObject* FindOrDummy(Transform& root, std::string_view name) {
    if (GameObject* go = FindNamed(root, name)) return go;
    return FindNamed(root, "Dummy");
}
std::string_view NameOf(const Ref<GameObject>& r) {
    return r ? std::string_view(r->name) : std::string_view();
}
}  // namespace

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
