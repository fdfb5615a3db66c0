#include "content/traffic/TrafficLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/kit/Kit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "game/traffic/Perempatan.h"
#include "game/traffic/Tile.h"
#include "game/traffic/TileFinder.h"
#include "game/traffic/TrafficPath.h"

namespace kemudi::content {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kIgnoreRaycastLayer = 2;

// A lane in the tile's frame, its points in driving order (x, z).
struct Lane {
    std::string name;  // "Kiri" or "Kanan"
    std::vector<Vec2> points;
    bool spawns = true;
};

// Turns a point of an arm's frame (arm entered heading +z) by the arm's yaw.
Vec2 Turn(const Vec2& p, float yawDeg) {
    const float a = yawDeg * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    // A positive yaw turns +z toward +x.
    return {p.x * c + p.y * s, -p.x * s + p.y * c};
}
std::vector<Vec2> Turn(std::vector<Vec2> pts, float yawDeg) {
    for (auto& p : pts) p = Turn(p, yawDeg);
    return pts;
}

constexpr float L = kTrafficLaneOffset;  // lane centre from the middle
constexpr float E = kTrafficLaneEnd;     // lane ends from the tile centre

// Straight ahead along an arm entered from -z: the lane left of the middle.
std::vector<Vec2> Through() { return {{-L, -E}, {-L, -E / 3}, {-L, E / 3}, {-L, E}}; }
// Points of an arc around `centre` from angle a0 to a1 (degrees, standard x/z plane).
void Arc(std::vector<Vec2>& out, Vec2 centre, float radius, float a0, float a1, int segments) {
    for (int i = 1; i < segments; ++i) {
        const float a = (a0 + (a1 - a0) * float(i) / float(segments)) * kPi / 180.0f;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
}
// Left turn (the near corner when traffic keeps left): from the entry at -z to the exit
// at -x. The first point after the entry lies well off the straight line, so a car sees
// the bend (and slows) before it enters.
std::vector<Vec2> LeftTurn() {
    std::vector<Vec2> p{{-L, -E}};
    Arc(p, {-E, -E}, E - L, 0.0f, 90.0f, 3);
    p.push_back({-E, -L});
    return p;
}
// Right turn (across the road): from the entry at -z to the exit at +x.
std::vector<Vec2> RightTurn() {
    std::vector<Vec2> p{{-L, -E}};
    Arc(p, {E, -E}, E + L, 180.0f, 90.0f, 4);
    p.push_back({E, L});
    return p;
}

std::vector<Lane> LanesFor(TileShape shape, bool deadEnd) {
    std::vector<Lane> lanes;
    switch (shape) {
        case TileShape::Straight:
            if (deadEnd) {
                // The road ends at the tile's middle: cars driving in leave the road there,
                // cars starting from the end drive out.
                // Neither spawns: a dead end only takes cars off the roads.
                lanes.push_back({"Kiri", {{-L, -E}, {-L, -E / 3}, {-L, 3}}, false});
                lanes.push_back({"Kanan", {{L, 3}, {L, -E / 3}, {L, -E}}, false});
            } else {
                lanes.push_back({"Kiri", Through(), true});
                lanes.push_back({"Kanan", Turn(Through(), 180), true});
            }
            break;
        case TileShape::Turn:
            // Open at +z and -x: in from -x turning left to +z, in from +z turning right to -x.
            lanes.push_back({"Kiri", Turn(LeftTurn(), 90), true});
            lanes.push_back({"Kanan", Turn(RightTurn(), 180), true});
            break;
        case TileShape::T:
            // Open at +z, +x and -x. Nothing turns across oncoming traffic, where two cars
            // would each wait for the other: from -x straight on or left, from +x straight
            // on, from +z left. The first lane of an approach is a "Kiri" car's choice at the
            // fork, the second a "Kanan" car's.
            lanes.push_back({"Kiri", Turn(Through(), 90), false});
            lanes.push_back({"Kanan", Turn(LeftTurn(), 90), false});
            lanes.push_back({"Kiri", Turn(Through(), 270), false});
            lanes.push_back({"Kiri", Turn(LeftTurn(), 180), false});
            break;
        case TileShape::Cross:
            // Through along z with a left turn; the x arms turn left only, so no two paths
            // cross, they only merge.
            for (int arm = 0; arm < 4; ++arm) {
                const float yaw = 90.0f * arm;
                lanes.push_back({"Kiri", Turn(LeftTurn(), yaw), false});
                if (arm % 2 == 0) lanes.push_back({"Kanan", Turn(Through(), yaw), false});
            }
            break;
    }
    return lanes;
}

void AddOccupancyTrigger(GameObject& laneObject, const std::vector<Vec2>& pts) {
    Vec2 lo = pts.front(), hi = pts.front();
    for (const auto& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float margin = 1.5f;
    auto& box = laneObject.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.center = Vec3((lo.x + hi.x) * 0.5f, 1.0f, (lo.y + hi.y) * 0.5f);
    box.size = Vec3(hi.x - lo.x + 2 * margin, 2.0f, hi.y - lo.y + 2 * margin);
}

// Faces each point toward the next one in the order cars will drive it in the world.
void FacePoints(TrafficPath& path, bool mirrored) {
    std::vector<GameObject*> order;
    for (auto& p : path.pathPositions) order.push_back(p.Get());
    if (order.size() < 2 || std::find(order.begin(), order.end(), nullptr) != order.end()) return;
    if (mirrored) std::reverse(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t a = i + 1 < order.size() ? i : i - 1, b = a + 1;
        const Vec3 d = order[b]->transform().Position() - order[a]->transform().Position();
        if (Vector3::SqrMagnitude(d) > 1e-6f)
            order[i]->transform().SetRotation(Quaternion::LookRotation(Vector3::Normalized(d)));
    }
}

// Whether the tile's cell is one of the spawning ones: cells along a row or a column
// take turns, so spawning tiles spread evenly over the grid.
bool SpawningCell(const Vec3& at, int every) {
    if (every <= 1) return true;
    // Tile centres lie on whole or half multiples of the spacing; either way the small
    // nudge keeps a centre off a cell border.
    const long col = long(std::floor(at.x / Tile::kTileSpacing + 1e-3f));
    const long row = long(std::floor(at.z / Tile::kTileSpacing + 1e-3f));
    const long k = col * 7 + row * 3;
    return ((k % every) + every) % every == 0;
}

}  // namespace

Tile& BuildTileTraffic(GameObject& tileRoot, TileShape shape, const TileTrafficOptions& options) {
    auto& tile = tileRoot.AddComponent<Tile>();
    tile.tileShape = shape;
    tile.NeighborTiles.resize(Tile::kSlots);
    const bool mirrored = tileRoot.transform().LocalScale().z < 0;
    const auto lanes = LanesFor(shape, options.deadEnd && shape == TileShape::Straight);
    const bool spawns =
        options.reSpawn && SpawningCell(tileRoot.transform().Position(), options.spawnEvery);
    for (const Lane& lane : lanes) {
        auto& laneObject = Child(tileRoot, lane.name);
        laneObject.layer = kIgnoreRaycastLayer;
        auto& path = laneObject.AddComponent<TrafficPath>();
        path.reSpawn = spawns && lane.spawns;
        // A "Kanan" lane is authored against its driving direction and reversed by TrafficRight.
        std::vector<Vec2> authored = lane.points;
        const bool right = lane.name == "Kanan";
        if (right) std::reverse(authored.begin(), authored.end());
        int n = 0;
        for (const Vec2& p : authored) {
            auto& point =
                Child(laneObject, "Point" + std::to_string(n++), {p.x, kTrafficPointHeight, p.y});
            point.layer = kIgnoreRaycastLayer;
        }
        if (right)
            path.TrafficRight();
        else
            path.TrafficLeft();
        FacePoints(path, mirrored);
        if (options.occupancyTriggers) AddOccupancyTrigger(laneObject, lane.points);
    }
    if (shape == TileShape::Cross && options.trafficLights) BuildTrafficLights(tileRoot);
    return tile;
}

GameObject& BuildTrafficFolder(Scene& scene) {
    auto& folder = scene.CreateObject("TrafficFolder");
    folder.tag = "TrafficFolder";
    return folder;
}

TileFinder& BuildTileFinder(Scene& scene) {
    auto& finder = scene.CreateObject("TileFinder").AddComponent<TileFinder>();
    finder.FindAllTiles();
    finder.GenerateTraffic();
    return finder;
}

Perempatan& BuildTrafficLights(GameObject& tileRoot) {
    auto& holder = Child(tileRoot, "Perempatan");
    auto& lights = holder.AddComponent<Perempatan>();
    auto pole = Mat("Traffic Light Pole", {0.2f, 0.2f, 0.22f, 1});
    auto red = Mat("Traffic Light Red", {1.0f, 0.12f, 0.08f, 1}, nullptr, "Unlit");
    auto green = Mat("Traffic Light Green", {0.15f, 1.0f, 0.3f, 1}, nullptr, "Unlit");
    Ref<GameObject>* merah[] = {&lights.Merah1, &lights.Merah2, &lights.Merah3, &lights.Merah4};
    Ref<GameObject>* hijau[] = {&lights.Hijau1, &lights.Hijau2, &lights.Hijau3, &lights.Hijau4};
    for (int a = 0; a < 4; ++a) {
        // On the kerb left of the approach, before the crossing, facing the oncoming cars.
        const Vec2 at = Turn(Vec2(-7.0f, -8.0f), 90.0f * a);
        auto& head = Child(holder, "Lampu" + std::to_string(a + 1), {at.x, 0, at.y},
                           {0, 90.0f * a + 180.0f, 0});
        Box(head, "Tiang", {0.15f, 3.0f, 0.15f}, {0, 1.5f, 0}, pole);
        Box(head, "Kotak", {0.4f, 0.9f, 0.3f}, {0, 3.2f, 0}, pole);
        auto& r = Box(head, "Merah", {0.25f, 0.25f, 0.05f}, {0, 3.45f, 0.16f}, red);
        auto& g = Box(head, "Hijau", {0.25f, 0.25f, 0.05f}, {0, 2.95f, 0.16f}, green);
        g.SetActive(false);
        *merah[a] = &r;
        *hijau[a] = &g;
    }
    return lights;
}

}  // namespace kemudi::content
