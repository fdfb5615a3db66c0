#pragma once
// Finding a vehicle's named parts for its set-up components.
#include <string_view>

#include "engine/core/GameObject.h"

namespace kemudi {

// Depth-first below root (root itself not tested), inactive objects included.
inline GameObject* FindBelow(Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (child->gameObject().name == name) return &child->gameObject();
        if (GameObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

// The vehicle's own object of that name first: with several vehicles in the scene a
// scene-wide search would hand this vehicle another one's part.
inline GameObject* FindVehiclePart(Transform& root, std::string_view name) {
    if (GameObject* go = FindBelow(root, name)) return go;
    return GameObject::Find(name);
}

}  // namespace kemudi
