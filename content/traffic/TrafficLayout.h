#pragma once
// Traffic content: the lanes of a road tile, the traffic folder, the lights of a
// crossing, the livery textures and the traffic car templates.
//
// How the world builder uses it, while it assembles the Play scene:
//   1. For every road tile, once the tile's root exists with its collider on the root
//      (a box or mesh collider under the road surface is what the neighbour probes
//      find), call BuildTileTraffic(root, shape). Set the root's pose and scale first:
//      the lane points are turned to face their driving direction in the world.
//   2. Call BuildTrafficFolder(scene) once, and BuildTileFinder(scene) after the last
//      tile (it lists the tiles and reruns their neighbour search; the tiles search
//      again on their own when the scene loads, once their colliders are awake).
//   3. Call RegisterTrafficContent() once per runtime, before the Play scene loads
//      (it registers "Traffic/Sedan", "Traffic/Minibus", "Traffic/Truck" and the
//      "LiveryBus" textures).
//
// Tile frames (local, before mirroring; +z forward, +x right; 40 m per unit of scale;
// tile centre at the root, road surface at the root's height). The neighbour rules
// link only these open edges, so a tile must be turned so that its road opens there:
//   Straight  +z and -z           Turn   +z and -x
//   T         +z, +x and -x       Cross  all four
//   dead end (Straight with options.deadEnd) -z only: cars leave the road at its end.
// A mirrored tile (local z scale -1) opens the mirrored edges: a mirrored Turn opens
// -z and -x. Traffic keeps left: a lane's centre lies kTrafficLaneOffset left of the
// road's middle. Each lane is a child named "Kiri" (driven in child order) or "Kanan"
// (driven against it) whose children are its points; at a fork a car from a "Kiri" lane
// takes the first continuation and one from a "Kanan" lane the second. Junction lanes
// never cross oncoming traffic (cars do not read the lights, and two cars that each
// wait for the other would wait for ever): a T goes straight on or turns left from -x,
// straight on from +x and left from +z; a crossing goes straight on or left along z and
// turns left from the x arms.
#include "engine/math/Math.h"

namespace kemudi {
class GameObject;
class Scene;
class Tile;
class TileFinder;
class Perempatan;
enum class TileShape;
}  // namespace kemudi

namespace kemudi::content {

inline constexpr float kTrafficLaneOffset = 2.0f;   // lane centre from the road's middle
inline constexpr float kTrafficLaneEnd = 18.0f;     // first/last point from the tile centre
inline constexpr float kTrafficPointHeight = 0.5f;  // points above the road surface

struct TileTrafficOptions {
    bool deadEnd = false;            // Straight only: open at -z alone, lanes end at the middle
    bool trafficLights = true;       // Cross: a Perempatan with a red and a green lamp per approach
    bool occupancyTriggers = false;  // a trigger volume per lane (layer 2) for its `padat` flag
    bool reSpawn =
        true;  // lanes of Straight and Turn tiles spawn traffic (not junctions, dead ends)
    // Of the tiles that may spawn, one in this many does, picked by the tile's grid cell
    // (the same cells every run). A spawning tile holds about one car around the player,
    // so this sets how busy the roads are and what the traffic costs.
    int spawnEvery = 3;
};

// Adds the Tile component, its lanes ("Kiri"/"Kanan" children with point children, laid
// with TrafficLeft/TrafficRight) and, for a crossing, its lights. Lanes inside T and Cross
// tiles never spawn cars (a car would appear in the middle of a junction).
Tile& BuildTileTraffic(GameObject& tileRoot, TileShape shape,
                       const TileTrafficOptions& options = {});

// The object tagged "TrafficFolder" that becomes the parent of every spawned car.
GameObject& BuildTrafficFolder(Scene& scene);
// A "TileFinder" object; runs FindAllTiles and GenerateTraffic.
TileFinder& BuildTileFinder(Scene& scene);
// A Perempatan on a crossing tile with its eight lamp objects (approach 1 is the one
// entering from -z, then clockwise seen from above: -x, +z, +x).
Perempatan& BuildTrafficLights(GameObject& tileRoot);

// Registers the three traffic car templates in "Traffic/" and the "LiveryBus" textures.
void RegisterTrafficContent();
void RegisterTrafficCarTemplates();
void RegisterLiveryBusTextures();

}  // namespace kemudi::content
