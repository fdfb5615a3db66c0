#pragma once
// Lays the world out in a scene from its map: ground, road tiles with their colliders
// and markings, town blocks, parks, the mud field, and the named points the game looks
// for (spawn point, online spawn points, "Cinematic" and "Teleport" points, the six
// destinations, crosswalks).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "content/world/WorldMap.h"

namespace kemudi {
class GameObject;
class Material;
class Scene;
class Texture;
}  // namespace kemudi

namespace kemudi::content {

struct WorldOptions {
    // Called for every road tile once its root and geometry exist (the traffic layout).
    std::function<void(GameObject& tileRoot, const TilePlacement&)> onRoadTile;
    bool buildings = true;
};

struct WorldObjects {
    GameObject* root = nullptr;
    GameObject* spawnpoint = nullptr;         // "Spawnpoint"
    GameObject* onlineSpawnpoints = nullptr;  // "OnlineSpawnPoints" with ten children
    GameObject* destinations = nullptr;       // "Garage", "POI", ... below it
    GameObject* nightLights = nullptr;        // shown at night: street lights' pools
    int roadTiles = 0;
    int streetLights = 0;
};

WorldObjects BuildWorld(Scene& scene, const WorldMap& map, const WorldOptions& options = {});

// What changes in the rain (the road) and what glows at night (windows, street lamps).
std::vector<std::shared_ptr<Material>> WetMaterials();
std::vector<std::shared_ptr<Material>> GlowMaterials();
// The facades and the picture each wears at night.
std::vector<std::pair<std::shared_ptr<Material>, std::shared_ptr<Texture>>> NightFacades();

// The road surface's half width and lane offset used by the tile geometry (metres).
inline constexpr float kRoadHalfWidth = 6.0f;
inline constexpr float kLaneOffset =
    2.0f;  // traffic keeps left: the lane centre left of the middle

}  // namespace kemudi::content
