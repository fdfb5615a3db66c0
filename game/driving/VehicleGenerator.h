#pragma once
// Set-up operations the content author runs on a vehicle model (layers, calliper
// parenting, shadow flags); nothing calls them during play. Results go to the log.
#include <string_view>

#include "engine/core/Component.h"

namespace kemudi {

class GameObject;

class VehicleGenerator : public Behaviour {
public:
    // Sets the layer of obj and of everything below it.
    static void ChangeLayerRecursive(GameObject& obj, int layer);
    // Depth first below parent (parent itself not tested): each child in order, then
    // the first match inside it. Null when there is none.
    static GameObject* FindChildByName(GameObject& parent, std::string_view childName);
    // Makes each brake calliper a direct child of the model, keeping its world pose.
    static void ReparentCallipers(GameObject& newPlayerModel);
    // No mesh casts shadows; only "Body" and "Dashboard" receive them. Inactive
    // objects included.
    static void UpdateShadowSettings(GameObject& rootObject);
};

}  // namespace kemudi
