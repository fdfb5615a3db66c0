/*
 * Links road tiles into a lane network in two passes. On waking, a tile stamps its id on its child
 * lanes, searches for neighbours and, when mirrored, reverses its lanes' points. On the first
 * frame it searches again and fills each lane's nextPaths from the lanes that begin near its last
 * point. The order matters: the reversal must be done on all tiles before lane ends are matched
 * with lane starts.
 */
#include "game/traffic/Tile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/traffic/TrafficPath.h"

namespace kemudi {

namespace {
// A value outside the enum yields an empty label.
const char* RoadLabel(TileShape s) {
    switch (s) {
        case TileShape::T: return "TJuinction";
        case TileShape::Cross: return "Cross";
        case TileShape::Straight: return "Straight";
        case TileShape::Turn: return "Turn";
    }
    return "";
}
}  // namespace

void Tile::Awake() {
    Id = Random::Id128();
    paths.clear();
    for (TrafficPath* path : gameObject().GetComponentsInChildren<TrafficPath>()) {
        path->TileId = Id;
        paths.emplace_back(path);
    }
    GetNeighborTiles();
    // A tile mirrored front to back would drive its lanes on the wrong side.
    if (transform().LocalScale().z < 0)
        for (auto& path : paths)
            if (path) std::reverse(path->pathPositions.begin(), path->pathPositions.end());
}

void Tile::Start() {
    // Colliders join the physics world as their objects wake, so at Awake this tile saw
    // only the tiles woken before it; now every tile of the scene is there.
    GetNeighborTiles();
    for (auto& ref : paths) {
        TrafficPath* path = ref.Get();
        if (!path) continue;
        // Cleared before the check below, so a lane without points or with a missing last point
        // ends up with no successors.
        path->nextPaths.clear();
        if (path->pathPositions.empty() || !path->pathPositions.back()) continue;
        path->nextPaths = GetNextPaths(path->pathPositions.back()->transform().Position());
    }
}

// Null colliders and objects without a tile are passed over, so other colliders in the box do not
// hide a tile.
Tile* Tile::GetTile(const std::vector<Collider*>& colliders) {
    for (Collider* c : colliders)
        if (c)
            if (auto* tile = c->gameObject().GetComponent<Tile>()) return tile;
    return nullptr;
}

// Safe to repeat: slots are overwritten or, where only empty ones are filled, left as they were.
// Which slots are probed depends on the shape and on mirroring.
void Tile::GetNeighborTiles() {
    if (NeighborTiles.size() < kSlots) NeighborTiles.resize(kSlots);
    const Transform& t = transform();
    const Vec3 s = t.LossyScale();
    const Vec3 p = t.Position();
    const Vec3 f = t.Forward();
    const Vec3 r = t.Right();
    // Absolute values keep the box size and probe distance positive on mirrored tiles. At scale 1
    // the box reaches 2 units each way from a centre 40 units off.
    const Vec3 half(std::fabs(2 * s.x), std::fabs(2 * s.y), std::fabs(2 * s.z));
    const float alongZ = kTileSpacing * std::fabs(s.z);
    const float alongX = kTileSpacing * std::fabs(s.x);
    auto probe = [&](const Vec3& centre) -> Ref<Tile> {
        return GetTile(Physics::OverlapBox(centre, half));
    };
    auto forward = [&] { return probe(p + f * alongZ); };
    auto backward = [&] {
        const Vec3 c = Custom && boxCollider ? boxCollider->GetBounds().center : p;
        return probe(c - f * alongZ);
    };
    auto rightProbe = [&] { return probe(p + r * alongX); };
    auto leftProbe = [&] { return probe(p - r * alongX); };

    // An entry that is authored or was found by an earlier search stays, though the mirrored T and
    // Turn cases below overwrite it.
    if (!NeighborTiles[0]) NeighborTiles[0] = forward();
    tipeRoad = RoadLabel(tileShape);
    const bool mirrored = t.LocalScale().z < 0;
    switch (tileShape) {
        case TileShape::T:
            if (!mirrored) {
                NeighborTiles[2] = rightProbe();
                NeighborTiles[3] = leftProbe();
            } else {
                // Mirroring also swaps the sides: the right probe fills slot 3 and the left probe
                // slot 2.
                NeighborTiles[0] = backward();
                NeighborTiles[3] = rightProbe();
                NeighborTiles[2] = leftProbe();
            }
            break;
        case TileShape::Cross:
            NeighborTiles[1] = backward();
            NeighborTiles[2] = rightProbe();
            NeighborTiles[3] = leftProbe();
            break;
        case TileShape::Straight:
            if (!NeighborTiles[1]) NeighborTiles[1] = backward();
            break;
        case TileShape::Turn:
            if (mirrored) NeighborTiles[0] = backward();
            NeighborTiles[3] = leftProbe();
            break;
    }
}

std::vector<Ref<TrafficPath>> Tile::GetNextPaths(const Vec3& point) const {
    std::vector<Ref<TrafficPath>> out;
    // At a z scale of 1 a lane start 9.9 units from point is linked and one exactly 10 units away
    // is not.
    const float range = 10.0f * std::fabs(transform().LossyScale().z);
    for (const auto& slot : NeighborTiles) {
        const Tile* tile = slot.Get();
        // A probe box can hit this tile's own collider, so the tile itself may sit in a slot.
        if (!tile || tile == this) continue;
        for (const auto& ref : tile->paths) {
            TrafficPath* path = ref.Get();
            if (!path || path->pathPositions.empty() || !path->pathPositions.front()) continue;
            // Keeps a lane from this tile's own list from becoming its own successor, even if
            // another tile lists it too.
            const bool own =
                std::any_of(paths.begin(), paths.end(),
                            [&](const Ref<TrafficPath>& p) { return p.Get() == path; });
            if (own) continue;
            if (Vector3::Distance(path->pathPositions.front()->transform().Position(), point) <
                range)
                out.emplace_back(path);
        }
    }
    return out;
}

// Uses the label computed from the shape until a search has filled tipeRoad.
void Tile::Describe(StateWriter& w) const {
    w.Field("tileShape", tipeRoad.empty() ? RoadLabel(tileShape) : tipeRoad.c_str());
    w.Field("Id", Id);
    w.Field("paths", static_cast<int>(paths.size()));
    int neighbours = 0;
    for (const auto& n : NeighborTiles) neighbours += n ? 1 : 0;
    w.Field("NeighborTiles", neighbours);
}

}  // namespace kemudi
