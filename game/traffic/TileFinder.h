#pragma once
// Authoring utility: gathers the tiles of its scene and reruns their neighbour search.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Tile;

class TileFinder : public Behaviour {
public:
    std::vector<Ref<Tile>> tileList;

    // Replaces tileList with every tile of this object's scene.
    void FindAllTiles();
    // Runs the neighbour search of every listed tile. Probes see only colliders that are
    // awake, so on a scene still being built it finds nothing; the tiles repeat the
    // search themselves when the scene loads.
    void GenerateTraffic();

    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
