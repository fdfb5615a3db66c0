#pragma once
// Lays the world out in a scene from its map: ground, road tiles with their colliders
// and markings, town blocks, parks, the mud field, and the named points the game looks
// for (spawn point, online spawn points, "Cinematic" and "Teleport" points, the six
// destinations, crosswalks).
#include <functional>

#include "content/world/WorldMap.h"

namespace kemudi {
class GameObject;
class Scene;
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
    int roadTiles = 0;
};

WorldObjects BuildWorld(Scene& scene, const WorldMap& map, const WorldOptions& options = {});

// The road surface's half width and lane offset used by the tile geometry (metres).
inline constexpr float kRoadHalfWidth = 6.0f;
inline constexpr float kLaneOffset =
    2.0f;  // traffic keeps left: the lane centre left of the middle

}  // namespace kemudi::content
