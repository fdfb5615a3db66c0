#include "content/world/Landmarks.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/customization/NumberPlate.h"

namespace kemudi::content {

namespace {

constexpr float kPi = 3.14159265f;

enum class Kind { Garage, FuelStation, RestArea, Monument, Circuit };

struct Site {
    const char* point;  // the destination's name
    Kind kind;
    int col, row;
    char ground;      // what the map has there
    int exitCol, exitRow;  // the road cell it opens onto
    const char* sign;
};

// On the built-in map: each lot beside a straight road, away from the spawn street.
const Site kSites[] = {
    {"Garage", Kind::Garage, 1, 1, '.', 1, 0, "GARASI"},
    {"GasStation", Kind::FuelStation, 13, 7, '.', 12, 7, "SPBU"},
    {"RestArea1", Kind::RestArea, 5, 10, '.', 5, 9, "REST AREA 1"},
    {"RestArea2", Kind::RestArea, 13, 13, '.', 13, 12, "REST AREA 2"},
    {"POI", Kind::Monument, 10, 10, 'P', 10, 9, "TUGU KOTA"},
    {"TestTrack", Kind::Circuit, 1, 4, '~', 1, 3, "SIRKUIT UJI"},
};

bool Fits(const WorldMap& map, const Site& s) {
    if (map.At(s.col, s.row) != s.ground || !map.IsRoad(s.exitCol, s.exitRow)) return false;
    // The circuit takes the 2 x 2 open ground below and right of its cell.
    if (s.kind == Kind::Circuit)
        return map.At(s.col + 1, s.row) == '~' && map.At(s.col, s.row + 1) == '~' &&
               map.At(s.col + 1, s.row + 1) == '~';
    return true;
}

// The yaw that turns local +z toward the road cell.
float ExitYaw(const Site& s) {
    if (s.exitRow < s.row) return 0.0f;    // north
    if (s.exitCol > s.col) return 90.0f;   // east
    if (s.exitRow > s.row) return 180.0f;  // south
    return 270.0f;                         // west
}

void Flat(MeshBuilder& mb, float x0, float z0, float x1, float z1, float y, float uvPerMetre = 0.25f) {
    mb.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0 * uvPerMetre, z0 * uvPerMetre},
            {x1 * uvPerMetre, z1 * uvPerMetre});
}

GameObject& Solid(GameObject& parent, const std::string& name, const Vec3& centre, const Vec3& size) {
    auto& go = Child(parent, name, centre);
    AddBoxCollider(go, size);
    return go;
}

// A sign board with white capitals on a dark ground, facing local +z, on two legs.
void Sign(GameObject& site, MeshBuilder& frame, const std::string& text, const Vec3& at,
          float width, float legs) {
    const float h = width * 0.28f;
    const Vec3 c = at + Vec3(0, legs + h * 0.5f, 0);
    frame.Box(c - Vec3(0, 0, 0.08f), {width + 0.3f, h + 0.3f, 0.12f});
    if (legs > 0)
        for (float s : {-1.0f, 1.0f})
            frame.Box(at + Vec3(s * width * 0.4f, legs * 0.5f, -0.08f), {0.2f, legs, 0.2f});
    MeshBuilder face;
    face.Quad({c.x + width / 2, c.y - h / 2, c.z + 0.0f}, {c.x + width / 2, c.y + h / 2, c.z},
              {c.x - width / 2, c.y + h / 2, c.z}, {c.x - width / 2, c.y - h / 2, c.z});
    auto mat = Mat("Sign " + text, {1, 1, 1, 1}, PlateTexture(text), "Unlit");
    AddMesh(Child(site, "Sign"), face.Build("Sign " + text), mat);
}

void Garage(GameObject& site, const Site& s) {
    MeshBuilder walls, dark, apron, frame;
    Flat(apron, -19, -19, 19, 19.5f, 0.02f);
    // The hall at the back of the lot, its three bays open toward the road.
    const float z0 = -18.0f, z1 = -4.0f, h = 7.0f, w = 28.0f;
    walls.Box({0, h * 0.5f, (z0 + z1) * 0.5f}, {w, h, z1 - z0}, Quat(1, 0, 0, 0), 0.25f);
    walls.Box({0, h + 0.6f, (z0 + z1) * 0.5f}, {w + 0.6f, 1.2f, z1 - z0 + 0.6f});  // roof edge
    for (int i = -1; i <= 1; ++i)
        dark.Quad({i * 8.5f + 3.5f, 0.03f, z1 + 0.02f}, {i * 8.5f + 3.5f, 5.0f, z1 + 0.02f},
                  {i * 8.5f - 3.5f, 5.0f, z1 + 0.02f}, {i * 8.5f - 3.5f, 0.03f, z1 + 0.02f});
    Solid(site, "Hall", {0, h * 0.5f, (z0 + z1) * 0.5f}, {w, h, z1 - z0});
    Sign(site, frame, s.sign, {0, 5.4f, z1 + 0.25f}, 8.0f, 0.0f);
    AddMesh(Child(site, "Hall"), walls.Build("Garage Hall"), Mat("Garage Wall", {0.78f, 0.8f, 0.82f, 1}));
    AddMesh(Child(site, "Bays"), dark.Build("Garage Bays"), Mat("Garage Bay", {0.08f, 0.08f, 0.09f, 1}));
    AddMesh(Child(site, "Apron"), apron.Build("Garage Apron"),
            Mat("Concrete Apron", {0.72f, 0.72f, 0.7f, 1}, SidewalkTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "SignFrame"), frame.Build("Garage Sign Frame"), Mat("Sign Frame", {0.15f, 0.16f, 0.2f, 1}));
}

void FuelStation(GameObject& site, const Site& s) {
    MeshBuilder roof, band, posts, islands, pumps, kiosk, apron, frame;
    Flat(apron, -19, -19, 19, 19.5f, 0.02f);
    // The canopy over two pump islands, the lanes between them open to the road.
    const float top = 5.6f, cz = 3.0f;
    roof.Box({0, top, cz}, {16.0f, 0.5f, 12.0f});
    band.Box({0, top - 0.05f, cz}, {16.3f, 0.7f, 12.3f});
    for (float x : {-5.0f, 5.0f})
        for (float z : {cz - 3.5f, cz + 3.5f}) {
            posts.Box({x, top * 0.5f, z}, {0.4f, top, 0.4f});
            Solid(site, "Post", {x, top * 0.5f, z}, {0.4f, top, 0.4f});
        }
    for (float x : {-5.0f, 5.0f}) {
        islands.Box({x, 0.12f, cz}, {1.4f, 0.24f, 8.0f});
        for (float z : {cz - 2.0f, cz + 2.0f}) pumps.Box({x, 1.0f, z}, {0.8f, 1.6f, 0.5f});
        Solid(site, "Island", {x, 0.6f, cz}, {1.4f, 1.2f, 8.0f});
    }
    // The shop at the back, and the price sign at the road's corner.
    kiosk.Box({0, 2.0f, -14.0f}, {14.0f, 4.0f, 6.0f}, Quat(1, 0, 0, 0), 0.25f);
    Solid(site, "Kiosk", {0, 2.0f, -14.0f}, {14.0f, 4.0f, 6.0f});
    Sign(site, frame, s.sign, {14.0f, 0, 16.0f}, 4.0f, 5.0f);
    Solid(site, "SignPole", {14.0f, 2.5f, 15.92f}, {3.4f, 5.0f, 0.3f});
    auto red = Mat("Fuel Red", {0.85f, 0.12f, 0.1f, 1});
    AddMesh(Child(site, "Canopy"), roof.Build("Fuel Canopy"), Mat("Fuel Canopy", {0.95f, 0.95f, 0.93f, 1}));
    AddMesh(Child(site, "CanopyBand"), band.Build("Fuel Canopy Band"), red);
    AddMesh(Child(site, "Posts"), posts.Build("Fuel Posts"), Mat("Fuel Post", {0.9f, 0.9f, 0.9f, 1}));
    AddMesh(Child(site, "Islands"), islands.Build("Fuel Islands"), Mat("Kerb", {0.75f, 0.75f, 0.72f, 1}));
    AddMesh(Child(site, "Pumps"), pumps.Build("Fuel Pumps"), red);
    AddMesh(Child(site, "Kiosk"), kiosk.Build("Fuel Kiosk"), Mat("Facade 3", {1, 1, 1, 1}, FacadeTexture(3)));
    AddMesh(Child(site, "Apron"), apron.Build("Fuel Apron"),
            Mat("Concrete Apron", {0.72f, 0.72f, 0.7f, 1}, SidewalkTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "SignFrame"), frame.Build("Fuel Sign Frame"), Mat("Sign Frame", {0.15f, 0.16f, 0.2f, 1}));
}

void RestArea(GameObject& site, const Site& s) {
    MeshBuilder lot, lines, roof, posts, benches, block, trunks, crowns, frame;
    Flat(lot, -19, -19, 19, 19.5f, 0.02f, 1.0f / 8.0f);
    // Bays along both sides, nose in, with the lane down the middle.
    for (int i = -3; i <= 3; ++i) {
        const float x = float(i) * 4.0f;
        for (float z : {-9.0f, 13.0f}) Flat(lines, x - 0.08f, z - 2.8f, x + 0.08f, z + 2.8f, 0.035f);
    }
    // A pavilion with benches and a toilet block at the back; trees at the sides.
    roof.Box({-6, 3.4f, -16}, {10, 0.3f, 5}, Quaternion::Euler(6, 0, 0));
    for (float x : {-10.5f, -1.5f})
        for (float z : {-18.0f, -14.0f}) {
            posts.Box({x, 1.7f, z}, {0.2f, 3.4f, 0.2f});
            Solid(site, "Post", {x, 1.7f, z}, {0.2f, 3.4f, 0.2f});
        }
    for (float z : {-17.2f, -15.0f}) benches.Box({-6, 0.45f, z}, {7, 0.08f, 0.5f});
    block.Box({10, 1.6f, -16}, {8, 3.2f, 5}, Quat(1, 0, 0, 0), 0.25f);
    Solid(site, "Toilets", {10, 1.6f, -16}, {8, 3.2f, 5});
    for (float x : {-17.0f, 17.0f})
        for (float z : {-12.0f, -2.0f, 8.0f}) {
            trunks.Cylinder({x, 0, z}, 0.25f, 3.5f, 6);
            crowns.Sphere({x, 5.0f, z}, 2.2f);
        }
    Sign(site, frame, s.sign, {-14.0f, 0, 18.5f}, 5.0f, 2.0f);
    AddMesh(Child(site, "Lot"), lot.Build("Rest Area Lot"), Mat("Asphalt", {1, 1, 1, 1}, AsphaltTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "Bays"), lines.Build("Rest Area Bays"), Mat("Bay Line", {0.92f, 0.92f, 0.88f, 1}))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "Pavilion"), roof.Build("Pavilion Roof"), Mat("Roof Tile", {0.62f, 0.28f, 0.18f, 1}));
    AddMesh(Child(site, "Posts"), posts.Build("Pavilion Posts"), Mat("Bench", {0.5f, 0.33f, 0.18f, 1}));
    AddMesh(Child(site, "Benches"), benches.Build("Pavilion Benches"), Mat("Bench", {0.5f, 0.33f, 0.18f, 1}));
    AddMesh(Child(site, "Toilets"), block.Build("Rest Area Toilets"), Mat("Facade 0", {1, 1, 1, 1}, FacadeTexture(0)));
    AddMesh(Child(site, "Trunks"), trunks.Build("Rest Area Trunks"), Mat("Bark", {0.36f, 0.25f, 0.16f, 1}));
    AddMesh(Child(site, "Crowns"), crowns.Build("Rest Area Crowns"), Mat("Leaves", {0.2f, 0.45f, 0.18f, 1}));
    AddMesh(Child(site, "SignFrame"), frame.Build("Rest Area Sign Frame"), Mat("Sign Frame", {0.15f, 0.16f, 0.2f, 1}));
}

void Monument(GameObject& site, const Site& s) {
    MeshBuilder plaza, stone, gold, frame;
    // An octagonal plaza with the monument in its middle.
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n, r = 13.0f;
        plaza.Quad({0, 0.03f, 0}, {std::sin(a0) * r, 0.03f, std::cos(a0) * r},
                   {std::sin(a1) * r, 0.03f, std::cos(a1) * r}, {0, 0.03f, 0});
    }
    Flat(plaza, -2.5f, 12.0f, 2.5f, 20.0f, 0.03f);  // the path from the road
    stone.Box({0, 0.75f, 0}, {7, 1.5f, 7});
    stone.Box({0, 2.0f, 0}, {4.5f, 1.0f, 4.5f});
    for (int i = 0; i < 4; ++i) {  // a column stepping in as it rises
        const float w = 2.2f - 0.35f * i, h = 5.0f;
        stone.Box({0, 2.5f + h * i + h * 0.5f, 0}, {w, h, w});
    }
    gold.Sphere({0, 23.2f, 0}, 0.9f, 10, 8);
    Solid(site, "Plinth", {0, 1.0f, 0}, {7, 2.0f, 7});
    Solid(site, "Column", {0, 12.0f, 0}, {2.2f, 22.0f, 2.2f});
    Sign(site, frame, s.sign, {0, 1.6f, 3.6f}, 3.6f, 0.0f);
    AddMesh(Child(site, "Plaza"), plaza.Build("Monument Plaza"),
            Mat("Concrete Apron", {0.72f, 0.72f, 0.7f, 1}, SidewalkTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "Monument"), stone.Build("Monument"), Mat("Monument Stone", {0.86f, 0.84f, 0.78f, 1}));
    AddMesh(Child(site, "Flame"), gold.Build("Monument Flame"), Mat("Monument Gold", {0.9f, 0.72f, 0.2f, 1}));
    AddMesh(Child(site, "SignFrame"), frame.Build("Monument Sign Frame"), Mat("Sign Frame", {0.15f, 0.16f, 0.2f, 1}));
}

std::shared_ptr<Texture> KerbTexture() {
    static const auto tex = [] {
        auto t = std::make_shared<Texture>(8, 2);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 2; ++y)
                t->SetPixel(x, y, x < 4 ? Color{0.85f, 0.1f, 0.1f, 1} : Color{0.95f, 0.95f, 0.95f, 1});
        t->name = "Circuit Kerb";
        t->filterMode = FilterMode::Point;
        return t;
    }();
    return tex;
}

// The circuit: an oval of two straights and two bends, red and white kerbs on both
// edges, a start line on the straight by the road.
void Circuit(GameObject& site, const Site& s) {
    MeshBuilder track, kerbs, line, cones;
    const float half = 14.0f, radius = 21.0f, width = 10.0f;
    // The centre line: the straight along +z side from west to east, the east bend, the
    // other straight back, the west bend.
    std::vector<Vec2> path;
    for (int i = 0; i <= 8; ++i) path.push_back({-half + 2 * half * i / 8.0f, radius});
    for (int i = 1; i <= 16; ++i) {
        const float a = kPi * 0.5f - kPi * i / 16.0f;
        path.push_back({half + std::cos(a) * radius, std::sin(a) * radius});
    }
    for (int i = 1; i <= 8; ++i) path.push_back({half - 2 * half * i / 8.0f, -radius});
    for (int i = 1; i <= 16; ++i) {
        const float a = -kPi * 0.5f - kPi * i / 16.0f;
        path.push_back({-half + std::cos(a) * radius, std::sin(a) * radius});
    }
    float u = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a = path[i], b = path[i + 1];
        const Vec2 d = glm::normalize(b - a), n{d.y, -d.x};  // n points out of the oval
        auto P = [](Vec2 p, float y) { return Vec3(p.x, y, p.y); };
        const float w = width * 0.5f, len = glm::length(b - a);
        // Seen from above: corners clockwise.
        track.Quad(P(a - n * w, 0.03f), P(b - n * w, 0.03f), P(b + n * w, 0.03f), P(a + n * w, 0.03f),
                   {0, u / 8}, {1, (u + len) / 8});
        for (float side : {-1.0f, 1.0f}) {
            const Vec2 o0 = a + n * (w * side), o1 = b + n * (w * side);
            const Vec2 i0 = a + n * ((w + 0.9f) * side), i1 = b + n * ((w + 0.9f) * side);
            if (side > 0)
                kerbs.Quad(P(o0, 0.05f), P(o1, 0.05f), P(i1, 0.05f), P(i0, 0.05f), {u / 2, 0}, {(u + len) / 2, 1});
            else
                kerbs.Quad(P(i0, 0.05f), P(i1, 0.05f), P(o1, 0.05f), P(o0, 0.05f), {u / 2, 0}, {(u + len) / 2, 1});
        }
        u += len;
    }
    Flat(line, -0.6f, radius - width * 0.5f, 0.6f, radius + width * 0.5f, 0.04f);
    for (int i = 0; i < 6; ++i) cones.Cylinder({-half + i * 5.6f, 0, 0}, 0.25f, 0.7f, 6);
    AddMesh(Child(site, "Track"), track.Build("Circuit Track"), Mat("Asphalt", {1, 1, 1, 1}, AsphaltTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "Kerbs"), kerbs.Build("Circuit Kerbs"), Mat("Circuit Kerb", {1, 1, 1, 1}, KerbTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "StartLine"), line.Build("Circuit Start"), Mat("Bay Line", {0.92f, 0.92f, 0.88f, 1}))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(site, "Cones"), cones.Build("Circuit Cones"), Mat("Cone", {1.0f, 0.45f, 0.05f, 1}));
    MeshBuilder frame;
    Sign(site, frame, s.sign, {-half - 4, 0, radius + width * 0.5f + 4.0f}, 6.0f, 2.0f);
    AddMesh(Child(site, "SignFrame"), frame.Build("Circuit Sign Frame"), Mat("Sign Frame", {0.15f, 0.16f, 0.2f, 1}));
}

}  // namespace

std::set<std::pair<int, int>> LandmarkCells(const WorldMap& map) {
    std::set<std::pair<int, int>> out;
    for (const Site& s : kSites) {
        if (!Fits(map, s)) continue;
        out.insert({s.col, s.row});
        if (s.kind == Kind::Circuit) {
            out.insert({s.col + 1, s.row});
            out.insert({s.col, s.row + 1});
            out.insert({s.col + 1, s.row + 1});
        }
    }
    return out;
}

std::set<std::string> BuildLandmarks(GameObject& world, const WorldMap& map,
                                     GameObject& destinations) {
    std::set<std::string> placed;
    auto& root = Child(world, "Landmarks");
    for (const Site& s : kSites) {
        if (!Fits(map, s)) continue;
        Vec3 centre = map.CellCenter(s.col, s.row);
        float yaw = ExitYaw(s);
        if (s.kind == Kind::Circuit) {
            centre = (centre + map.CellCenter(s.col + 1, s.row + 1)) * 0.5f;
            yaw = 0.0f;  // the circuit lies along the map; its road is to the north
        }
        auto& site = Child(root, std::string("Landmark_") + s.point, centre, {0, yaw, 0});
        Vec3 at{0, 0.05f, 6.0f};
        float heading = 0.0f;  // facing the way out
        switch (s.kind) {
            case Kind::Garage:  // arriving: facing the middle bay, the way out behind
                Garage(site, s);
                at = {0, 0.05f, 9.0f};
                heading = 180.0f;
                break;
            case Kind::FuelStation: FuelStation(site, s); at = {0, 0.05f, 3.0f}; break;
            case Kind::RestArea: RestArea(site, s); at = {0, 0.05f, 2.0f}; break;
            case Kind::Monument: Monument(site, s); at = {0, 0.05f, 15.0f}; break;
            case Kind::Circuit:
                Circuit(site, s);
                at = {-8.0f, 0.05f, 21.0f};
                heading = 90.0f;  // along the start straight
                break;
        }
        const Vec3 world = centre + Quaternion::Euler(0, yaw, 0) * at;
        Child(destinations, s.point, world, {0, yaw + heading, 0});
        placed.insert(s.point);
    }
    return placed;
}

}  // namespace kemudi::content
