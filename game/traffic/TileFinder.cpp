/*
 * Collects the scene's live tiles into a list, from which the neighbour search can then be run
 * again; FindAllTiles has to come before GenerateTraffic, which works on that list alone.
 */
#include "game/traffic/TileFinder.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "game/traffic/Tile.h"

namespace kemudi {

void TileFinder::FindAllTiles() {
    tileList.clear();
    // The runtime's component list is filtered by scene, and tiles already marked for destruction
    // are left out.
    const Scene* scene = &gameObject().scene();
    for (Component* c : Runtime::Current().AllComponents())
        if (auto* tile = dynamic_cast<Tile*>(c);
            tile && !tile->DestroyRequested() && &tile->gameObject().scene() == scene)
            tileList.emplace_back(tile);
    Log::Info("Ditemukan " + std::to_string(tileList.size()) + " Tile dalam scene.");
}

void TileFinder::GenerateTraffic() {
    // Tiles destroyed since they were collected are skipped.
    for (auto& tile : tileList)
        if (tile) tile->GetNeighborTiles();
}

void TileFinder::Describe(StateWriter& w) const {
    w.Field("tileList", static_cast<int>(tileList.size()));
}

}  // namespace kemudi
