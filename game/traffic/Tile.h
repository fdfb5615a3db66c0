#pragma once
// A road tile: the root object of one 40 m piece of road (scaled by the tile's scale),
// carrying the tile's collider and, below it, one TrafficPath per lane. At load every
// tile finds its four neighbours with physics probes and links the end of each of its
// lanes to the lanes that start next to it on those neighbours, so that the lanes of
// the whole world form one network for the traffic cars.
//
// Neighbour slots (NeighborTiles[0..3]): 0 forward, 1 backward, 2 right, 3 left, filled
// per shape; a mirrored tile (negative local z scale) drives its lanes backwards and,
// for T and Turn, takes slot 0 from the backward probe.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class BoxCollider;
class Collider;
class TrafficPath;

enum class TileShape { T = 0, Cross = 1, Straight = 2, Turn = 3 };

class Tile : public Behaviour {
public:
    static constexpr float kTileSpacing = 40.0f;  // metres per unit of scale
    static constexpr int kSlots = 4;

    // When set, the backward probe is centred on boxCollider's world bounds instead of
    // on the tile's position (for tiles whose origin is not their middle).
    bool Custom = false;
    Ref<BoxCollider> boxCollider;
    TileShape tileShape = TileShape::Straight;
    // The tile's own lanes, collected on creation in hierarchy order.
    std::vector<Ref<TrafficPath>> paths;
    std::string Id;  // random 128-bit id, new on every creation
    // Four slots; an authored entry is kept where the shape's rule fills only empty
    // slots. A list authored shorter counts the missing slots as empty.
    std::vector<Ref<Tile>> NeighborTiles;
    std::string tipeRoad;  // "TJuinction", "Cross", "Straight" or "Turn", set by the search

    void GetNeighborTiles();
    // Lanes of the neighbouring tiles (slot order, then each tile's lane order) whose
    // first point lies within 10 m x |scale z| of point.
    std::vector<Ref<TrafficPath>> GetNextPaths(const Vec3& point) const;
    // The tile of the first collider (in query order) whose object carries one.
    static Tile* GetTile(const std::vector<Collider*>& colliders);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace kemudi
