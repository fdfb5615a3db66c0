#pragma once
// What stands along the streets beside the buildings: street lights (with the pool each
// throws on the road at night), benches and bins on the pavements.
#include <memory>
#include <vector>

#include "content/world/WorldMap.h"

namespace kemudi {
class GameObject;
class Material;
class Scene;
}  // namespace kemudi

namespace kemudi::content {

struct StreetLights {
    GameObject* poles = nullptr;  // below the world: stands still, batched with the town
    GameObject* pools = nullptr;  // the light on the road: its own root, shown at night
    int count = 0;
};

StreetLights BuildStreetFurniture(Scene& scene, GameObject& world, const WorldMap& map);

// The materials that glow at night: the lamp heads.
std::vector<std::shared_ptr<Material>> NightGlowMaterials();

}  // namespace kemudi::content
