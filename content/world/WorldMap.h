#pragma once
// The world's layout: a grid of 40 m tiles read from a text map (content/world/map.txt,
// built into the game). Each road tile's shape and heading follow from its neighbours.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi::content {

inline constexpr float kTileSize = 40.0f;

enum class RoadShape { Straight, Turn, TJunction, Crossing, DeadEnd };
const char* RoadShapeName(RoadShape s);

// Open edges of a road tile, as bits.
enum Edge : std::uint8_t { North = 1, East = 2, South = 4, West = 8 };

// How one road tile is laid: a canonical shape turned by yaw (0, 90, 180, 270) and, for
// some turns, mirrored by a negative z scale. Canonical open edges (local frame):
// Straight N+S, Turn N+W, TJunction N+E+W, Crossing all, DeadEnd S (the traffic
// lanes use the same frames).
struct TilePlacement {
    RoadShape shape = RoadShape::Straight;
    float yaw = 0;
    bool mirrored = false;
};

class WorldMap {
public:
    // Nothing, with error "line N: why", when the text is not a usable map.
    static std::optional<WorldMap> Parse(std::string_view text, std::string& error);
    // The map built into the game.
    static const WorldMap& Builtin();

    int Width() const { return width_; }
    int Height() const { return height_; }
    char At(int col, int row) const;  // ' ' outside
    bool IsRoad(int col, int row) const;
    std::uint8_t OpenEdges(int col, int row) const;
    int RoadCount() const;
    // World centre of a cell: columns run west to east (+x), rows north (+z) to south.
    Vec3 CellCenter(int col, int row) const;
    // The placement for a road cell; nothing for a cell without road or neighbours.
    std::optional<TilePlacement> Placement(int col, int row) const;
    // Cells with this code, in reading order.
    std::vector<std::pair<int, int>> Find(char code) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::string> rows_;
};

// Canonical open edges of a shape, turned and mirrored as placed.
std::uint8_t PlacedEdges(const TilePlacement& p);

}  // namespace kemudi::content
