/*
 * Turns the text grid into road shapes and headings by treating a tile's connections as a four-bit
 * edge mask. Parse checks the whole text first, so later queries can rely on equal row lengths.
 * Placement takes the mask of road neighbours from OpenEdges and searches for the shape, yaw and
 * mirroring whose PlacedEdges give the same mask. Changing a canonical mask therefore changes the
 * yaw chosen for that shape.
 */
#include "content/world/WorldMap.h"

#include <sstream>

namespace kemudi::content {

namespace {
// The spawn tile counts as road, so it connects to its neighbours like any other.
bool RoadChar(char c) { return c == '#' || c == 'S'; }
constexpr std::string_view kCodes = "#S.PM~";

std::uint8_t CanonicalEdges(RoadShape s) {
    switch (s) {
        case RoadShape::Straight: return North | South;
        case RoadShape::Turn: return North | West;
        case RoadShape::TJunction: return North | East | West;
        case RoadShape::Crossing: return North | East | South | West;
        case RoadShape::DeadEnd: return South;
    }
    return 0;
}
// A yaw of +90 turns north to east (forward toward right).
std::uint8_t Rotate90(std::uint8_t e) {
    std::uint8_t out = 0;
    if (e & North) out |= East;
    if (e & East) out |= South;
    if (e & South) out |= West;
    if (e & West) out |= North;
    return out;
}
std::uint8_t MirrorZ(std::uint8_t e) {
    std::uint8_t out = e & (East | West);
    if (e & North) out |= South;
    if (e & South) out |= North;
    return out;
}
}  // namespace

const char* RoadShapeName(RoadShape s) {
    switch (s) {
        case RoadShape::Straight: return "Straight";
        case RoadShape::Turn: return "Turn";
        case RoadShape::TJunction: return "TJunction";
        case RoadShape::Crossing: return "Crossing";
        case RoadShape::DeadEnd: return "DeadEnd";
    }
    return "?";
}

// Mirroring and turning don't commute, so the order matters: a mirrored Turn at yaw 180 goes from
// N+W to S+W and then to N+E.
std::uint8_t PlacedEdges(const TilePlacement& p) {
    std::uint8_t e = CanonicalEdges(p.shape);
    if (p.mirrored) e = MirrorZ(e);  // the scale applies before the turn
    // The mask wraps whole turns and negative yaws: -90 becomes three quarter turns.
    for (int k = static_cast<int>(std::lround(p.yaw / 90.0f)) & 3; k > 0; --k) e = Rotate90(e);
    return e;
}

std::optional<WorldMap> WorldMap::Parse(std::string_view text, std::string& error) {
    WorldMap m;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Skipped blank and ';' lines count too, so errors give the line number of the source
        // text.
        ++lineNo;
        // With CRLF line ends getline leaves the '\r', which would be rejected as an unknown code.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        for (char c : line)
            if (kCodes.find(c) == std::string_view::npos) {
                error = "line " + std::to_string(lineNo) + ": unknown tile code '" +
                        std::string(1, c) + "'";
                return std::nullopt;
            }
        // The first row kept sets the width for the rest.
        if (!m.rows_.empty() && line.size() != m.rows_.front().size()) {
            error = "line " + std::to_string(lineNo) + ": rows must all be " +
                    std::to_string(m.rows_.front().size()) + " tiles wide";
            return std::nullopt;
        }
        m.rows_.push_back(line);
    }
    if (m.rows_.empty()) {
        error = "the map has no rows";
        return std::nullopt;
    }
    // The sizes must be set before Find, which loops over them and would otherwise see an empty
    // map.
    m.height_ = static_cast<int>(m.rows_.size());
    m.width_ = static_cast<int>(m.rows_.front().size());
    if (m.Find('S').size() != 1) {
        error = "the map needs exactly one spawn tile 'S'";
        return std::nullopt;
    }
    return m;
}

char WorldMap::At(int col, int row) const {
    // A space is not an accepted code, so it can't be mistaken for a real tile.
    if (col < 0 || row < 0 || col >= width_ || row >= height_) return ' ';
    return rows_[row][col];
}
bool WorldMap::IsRoad(int col, int row) const { return RoadChar(At(col, row)); }

std::uint8_t WorldMap::OpenEdges(int col, int row) const {
    if (!IsRoad(col, row)) return 0;
    std::uint8_t e = 0;
    // Row 0 is the northern edge, so north is the previous row. Neighbours outside the map are not
    // road and leave that side closed.
    if (IsRoad(col, row - 1)) e |= North;
    if (IsRoad(col + 1, row)) e |= East;
    if (IsRoad(col, row + 1)) e |= South;
    if (IsRoad(col - 1, row)) e |= West;
    return e;
}

// Includes road tiles without neighbours, for which Placement returns nothing.
int WorldMap::RoadCount() const {
    int n = 0;
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) n += IsRoad(c, r);
    return n;
}

Vec3 WorldMap::CellCenter(int col, int row) const {
    // Centres the grid on the origin: with 5 columns, column 0 lies at x = -80 and column 4 at 80.
    // Even counts put the origin on a tile border.
    return {(col - (width_ - 1) * 0.5f) * kTileSize, 0.0f,
            ((height_ - 1) * 0.5f - row) * kTileSize};
}

std::optional<TilePlacement> WorldMap::Placement(int col, int row) const {
    const std::uint8_t open = OpenEdges(col, row);
    if (!open) return std::nullopt;
    // No two shapes share a mask at any yaw, so their order doesn't affect the result. Within a
    // shape the smallest yaw wins: an E+W straight gets 90, a crossing 0.
    for (RoadShape s : {RoadShape::Straight, RoadShape::Turn, RoadShape::TJunction,
                        RoadShape::Crossing, RoadShape::DeadEnd}) {
        for (int k = 0; k < 4; ++k) {
            TilePlacement p{s, 90.0f * k, false};
            if (PlacedEdges(p) == open) {
                // Every other turn is laid as the mirror image of its neighbour shape.
                if (s == RoadShape::Turn && (k % 2 == 1)) {
                    // Odd quarter turns are the N+E and S+W corners. The mirrored search gives N+E
                    // yaw 180 and S+W yaw 0.
                    for (int m = 0; m < 4; ++m) {
                        TilePlacement q{s, 90.0f * m, true};
                        if (PlacedEdges(q) == open) return q;
                    }
                }
                return p;
            }
        }
    }
    return std::nullopt;
}

std::vector<std::pair<int, int>> WorldMap::Find(char code) const {
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c)
            if (rows_[r][c] == code) out.emplace_back(c, r);
    return out;
}

}  // namespace kemudi::content
