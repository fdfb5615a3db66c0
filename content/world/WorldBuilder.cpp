#include "content/world/WorldBuilder.h"

#include <map>
#include <set>
#include <string>

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/world/Landmarks.h"
#include "content/world/StreetFurniture.h"
#include "content/world/WorldEdge.h"
#include <random>
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace kemudi::content {

namespace {
constexpr float H = kTileSize * 0.5f;     // half a tile
constexpr float kSpawnKerbGap = 1.4f;     // from the kerb to the middle of the player's vehicle
constexpr float kOnlineSpawnGap = 14.0f;  // between two room members' starts along the kerb

// The town's own dice, so the same town comes out every time without touching the
// game's random generator.
class TownDice {
public:
    // Both ends can come up, since the remainder runs from 0 to 100000. A remainder of 50000 in
    // Range(11, 16) gives 13.5.
    float Range(float lo, float hi) {
        return lo + (hi - lo) * float(engine_() % 100001u) / 100000.0f;
    }
    // The upper end is left out, so Range(0, 4) gives 0 to 3. hiExclusive must be greater than lo,
    // or the remainder has no valid divisor.
    int Range(int lo, int hiExclusive) { return lo + int(engine_() % unsigned(hiExclusive - lo)); }
    float Value() { return Range(0.0f, 1.0f); }

private:
    // Each draw moves the sequence on, so adding or removing one changes whatever is built after
    // it.
    std::mt19937 engine_{20261223u};
};

constexpr float R = kRoadHalfWidth;

// Local metres with x0 below x1 and z0 below z1; FlatRect relies on that order to make the face
// look up.
struct Rect {
    float x0, z0, x1, z1;
};

// Road rectangles of a canonical shape, local to the tile.
std::vector<Rect> RoadRects(std::uint8_t edges) {
    // The centre square is there for every shape. An open arm carries on from it to the tile's
    // border at H, where the neighbouring tile's arm begins; north is +z and east is +x.
    std::vector<Rect> out{{-R, -R, R, R}};
    if (edges & North) out.push_back({-R, R, R, H});
    if (edges & South) out.push_back({-R, -H, R, -R});
    if (edges & East) out.push_back({R, -R, H, R});
    if (edges & West) out.push_back({-H, -R, -R, R});
    return out;
}

// The edges open before any turn or mirroring, which is the orientation the shared meshes are
// built in.
std::uint8_t CanonicalOpen(RoadShape s) { return PlacedEdges({s, 0, false}); }

// The corners run clockwise seen from above, so the quad faces up. Texture coordinates come from
// the position, not from the rectangle's own size, so the pattern runs on across adjoining pieces:
// at 1/8 per metre, x from -4 to 4 gives u from -0.5 to 0.5.
void FlatRect(MeshBuilder& mb, const Rect& r, float y, float uvPerMetre) {
    mb.Quad({r.x0, y, r.z0}, {r.x0, y, r.z1}, {r.x1, y, r.z1}, {r.x1, y, r.z0},
            {r.x0 * uvPerMetre, r.z0 * uvPerMetre}, {r.x1 * uvPerMetre, r.z1 * uvPerMetre});
}

// The markings are null for a shape without an open arm, so users must test them before adding the
// mesh.
struct ShapeMeshes {
    std::shared_ptr<Mesh> road, sidewalk, markings, kerbs;
};

// The meshes of one canonical shape, shared by every tile of that shape.
const ShapeMeshes& MeshesFor(RoadShape shape) {
    // Kept for the whole program, so building another world reuses the same meshes.
    static std::map<RoadShape, ShapeMeshes> cache;
    auto it = cache.find(shape);
    if (it != cache.end()) return it->second;
    const std::uint8_t e = CanonicalOpen(shape);
    ShapeMeshes m;
    MeshBuilder road, walk, marks, kerbs;
    for (const Rect& r : RoadRects(e)) FlatRect(road, r, 0.0f, 1.0f / 8.0f);
    // Sidewalk: the four corners always, and the closed arms.
    const Rect corners[] = {{-H, -H, -R, -R}, {R, -H, H, -R}, {-H, R, -R, H}, {R, R, H, H}};
    for (const Rect& r : corners) FlatRect(walk, r, 0.0f, 1.0f / 4.0f);
    // An arm is sidewalk here exactly when RoadRects left it out. Road and sidewalk therefore fill
    // the tile without overlapping, which matters because both lie at height 0 and would flicker
    // where they met.
    if (!(e & North)) FlatRect(walk, {-R, R, R, H}, 0.0f, 0.25f);
    if (!(e & South)) FlatRect(walk, {-R, -H, R, -R}, 0.0f, 0.25f);
    if (!(e & East)) FlatRect(walk, {R, -R, H, R}, 0.0f, 0.25f);
    if (!(e & West)) FlatRect(walk, {-H, -R, -R, R}, 0.0f, 0.25f);
    // Centre dashes on every open arm (v runs along the arm: 8 m per dash pair).
    const float w = 0.12f, y = 0.015f;
    // The strip lies 1.5 cm above the asphalt so the two don't fight for the same depth, and it
    // starts at R, which leaves the centre square unmarked. An arm 16 m long gets v from 0 to 2,
    // two dash pairs.
    if (e & North)
        marks.Quad({-w, y, R}, {-w, y, H}, {w, y, H}, {w, y, R}, {0, 0}, {1, (H - R) / 8});
    if (e & South)
        marks.Quad({w, y, -R}, {w, y, -H}, {-w, y, -H}, {-w, y, -R}, {0, 0}, {1, (H - R) / 8});
    if (e & East)
        marks.Quad({R, y, w}, {H, y, w}, {H, y, -w}, {R, y, -w}, {0, 0}, {1, (H - R) / 8});
    if (e & West)
        marks.Quad({-R, y, -w}, {-H, y, -w}, {-H, y, w}, {-R, y, w}, {0, 0}, {1, (H - R) / 8});
    // Kerbs along the road's edge wherever it meets sidewalk (visual only).
    const float kh = 0.15f, kw = 0.3f;
    // Takes a line along x or z and widens its zero side to the kerb's width. A line at x = R +
    // 0.15 becomes a box from R to R + 0.3, so the kerb stands wholly on the sidewalk and takes
    // nothing from the road.
    auto kerb = [&](float x0, float z0, float x1, float z1) {
        kerbs.Box({(x0 + x1) * 0.5f, kh * 0.5f, (z0 + z1) * 0.5f},
                  {std::max(std::fabs(x1 - x0), kw), kh, std::max(std::fabs(z1 - z0), kw)});
    };
    // An open arm gets a kerb down both of its sides.
    for (float s : {-1.0f, 1.0f}) {
        if (e & North) kerb(s * (R + kw * 0.5f), R, s * (R + kw * 0.5f), H);
        if (e & South) kerb(s * (R + kw * 0.5f), -H, s * (R + kw * 0.5f), -R);
        if (e & East) kerb(R, s * (R + kw * 0.5f), H, s * (R + kw * 0.5f));
        if (e & West) kerb(-H, s * (R + kw * 0.5f), -R, s * (R + kw * 0.5f));
    }
    // A closed arm gets one kerb across its mouth instead, along the edge of the centre square.
    if (!(e & North)) kerb(-R, R + kw * 0.5f, R, R + kw * 0.5f);
    if (!(e & South)) kerb(-R, -R - kw * 0.5f, R, -R - kw * 0.5f);
    if (!(e & East)) kerb(R + kw * 0.5f, -R, R + kw * 0.5f, R);
    if (!(e & West)) kerb(-R - kw * 0.5f, -R, -R - kw * 0.5f, R);
    m.road = road.Build(std::string("Road ") + RoadShapeName(shape));
    m.sidewalk = walk.Build(std::string("Sidewalk ") + RoadShapeName(shape));
    m.markings =
        marks.Empty() ? nullptr : marks.Build(std::string("Markings ") + RoadShapeName(shape));
    m.kerbs = kerbs.Build(std::string("Kerbs ") + RoadShapeName(shape));
    // A map doesn't move its entries when others are added, so references returned earlier stay
    // valid as the cache grows.
    return cache.emplace(shape, std::move(m)).first->second;
}

// One white material for everything painted in vertex colours.
std::shared_ptr<Material> TownPaint() { return Mat("Town Paint", {1, 1, 1, 1}); }

std::shared_ptr<Material> AsphaltMat() { return Mat("Asphalt", {1, 1, 1, 1}, AsphaltTexture()); }
std::shared_ptr<Material> SidewalkMat() { return Mat("Sidewalk", {1, 1, 1, 1}, SidewalkTexture()); }
std::shared_ptr<Material> KerbMat() { return Mat("Kerb", {0.75f, 0.75f, 0.72f, 1}); }
std::shared_ptr<Material> MarkingMat() {
    auto m = Mat("Road Marking", {1, 1, 1, 1}, RoadMarkingTexture(), "Standard");
    m->SetFloat("_Cutoff", 0.5f);
    return m;
}

GameObject& RoadTile(GameObject& parent, const WorldMap& map, int col, int row,
                     const TilePlacement& p) {
    auto& tile = Child(parent, "Tile_" + std::to_string(col) + "_" + std::to_string(row),
                       map.CellCenter(col, row), {0, p.yaw, 0});
    tile.tag = "Road";
    // The scale acts before the yaw: an arm open to the north in the shared mesh first flips to
    // the south, and the tile's turn then applies to that.
    if (p.mirrored) tile.transform().SetLocalScale({1, 1, -1});
    // One flat box covers the whole tile with its top at height 0, so wheels roll over the kerbs
    // and sidewalks as if they were level.
    AddBoxCollider(tile, {kTileSize, 0.5f, kTileSize}, {0, -0.25f, 0});
    const ShapeMeshes& m = MeshesFor(p.shape);
    // The flat pieces lie on the ground and would throw no useful shadow, so casting is turned off
    // for them; the kerbs keep the renderer's default.
    AddMesh(Child(tile, "Road"), m.road, AsphaltMat()).shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(tile, "Sidewalk"), m.sidewalk, SidewalkMat()).shadowCastingMode =
        ShadowCastingMode::Off;
    if (m.markings)
        AddMesh(Child(tile, "Markings"), m.markings, MarkingMat()).shadowCastingMode =
            ShadowCastingMode::Off;
    AddMesh(Child(tile, "Kerbs"), m.kerbs, KerbMat());
    if (p.shape == RoadShape::Crossing) {
        // A zebra on each arm, with a trigger the traffic's sensors see.
        auto stripes = Mat("Crosswalk", {1, 1, 1, 1}, CrosswalkTexture());
        stripes->SetFloat("_Cutoff", 0.5f);
        // The arm objects share the tile's centre and are turned by 0, 90, 180 and 270 degrees, so
        // the same local geometry serves all four.
        for (int arm = 0; arm < 4; ++arm) {
            auto& cw =
                Child(tile, "Crosswalk_" + std::to_string(arm), Vec3(0.0f), {0, 90.0f * arm, 0});
            MeshBuilder mb;
            // The stripes cover R + 2 to R + 5 along the arm. At 2 cm they lie above the centre
            // dashes at 1.5 cm, which run underneath them.
            mb.Quad({-R, 0.02f, R + 2}, {-R, 0.02f, R + 5}, {R, 0.02f, R + 5}, {R, 0.02f, R + 2},
                    {0, 0}, {6, 1});
            AddMesh(Child(cw, "Stripes"), mb.Build("Crosswalk"), stripes).shadowCastingMode =
                ShadowCastingMode::Off;
            // Centred on the stripes at R + 3.5 and as deep as they are, 3 m; it reaches from the
            // ground to 2 m up.
            auto& zone = Child(cw, "Zone", {0, 1.0f, R + 3.5f});
            zone.tag = "Crosswalk";
            AddBoxCollider(zone, {2 * R, 2.0f, 3.0f}).isTrigger = true;
        }
    }
    return tile;
}

// Buildings of a town block, merged into one mesh per facade style.
void TownBlock(GameObject& parent, const Vec3& center, int col, int row, TownDice& dice) {
    auto& block = Child(parent, "Block_" + std::to_string(col) + "_" + std::to_string(row), center);
    std::map<int, MeshBuilder> byStyle;
    MeshBuilder roofs, awnings[3], signs[3], plant;
    const float lot = kTileSize / 2.0f;
    for (int i = 0; i < 4; ++i) {
        const float lx = (i % 2 == 0 ? -1 : 1) * lot * 0.5f,
                    lz = (i / 2 == 0 ? -1 : 1) * lot * 0.5f;
        if (dice.Value() < 0.15f) continue;  // an empty lot
        const float w = dice.Range(11.0f, 16.0f), d = dice.Range(11.0f, 16.0f);
        const float h = dice.Range(6.0f, 26.0f);
        const int style = dice.Range(0, 4);
        byStyle[style].Box({lx, h * 0.5f, lz}, {w, h, d}, Quat(1, 0, 0, 0), 0.25f);
        auto& shell = Child(block, "Building_" + std::to_string(i), {lx, h * 0.5f, lz});
        AddBoxCollider(shell, {w, h, d});
        // The kind follows from the height and style the dice gave: low warm-walled
        // buildings are houses under a pitched roof, other low ones shop-houses with an
        // awning and a sign over the pavement, tall ones offices with plant on the roof.
        const Vec3 out{lx < 0 ? -1.0f : 1.0f, 0, lz < 0 ? -1.0f : 1.0f};  // toward the streets
        if (h < 11.0f && style % 2 == 0) {
            const float rise = std::min(w, d) * 0.3f;
            const float x0 = lx - w * 0.5f - 0.4f, x1 = lx + w * 0.5f + 0.4f;
            const float z0 = lz - d * 0.5f - 0.4f, z1 = lz + d * 0.5f + 0.4f;
            const Vec3 r0{x0, h + rise, lz}, r1{x1, h + rise, lz};
            roofs.Quad({x0, h, z0}, r0, r1, {x1, h, z0});
            roofs.Quad({x1, h, z1}, r1, r0, {x0, h, z1});
            roofs.Quad({x0, h, z1}, r0, r0, {x0, h, z0});  // the gables
            roofs.Quad({x1, h, z0}, r1, r1, {x1, h, z1});
        } else if (h < 13.0f) {
            const int colour = (i + col + row) % 3;
            for (int axis = 0; axis < 2; ++axis) {
                const bool alongX = axis == 0;  // the awning runs along x, on the z face
                const float len = alongX ? w : d;
                const Vec3 face = alongX ? Vec3{lx, 0, lz + out.z * d * 0.5f}
                                         : Vec3{lx + out.x * w * 0.5f, 0, lz};
                const Vec3 dir = alongX ? Vec3{0, 0, out.z} : Vec3{out.x, 0, 0};
                const Vec3 size = alongX ? Vec3{len, 0.12f, 1.8f} : Vec3{1.8f, 0.12f, len};
                const float tilt = 12.0f * (alongX ? out.z : -out.x);  // the outer edge lower
                awnings[colour].Box(
                    face + dir * 0.9f + Vec3(0, 3.4f, 0), size,
                    alongX ? Quaternion::Euler(tilt, 0, 0) : Quaternion::Euler(0, 0, tilt));
                const Vec3 signSize =
                    alongX ? Vec3{len * 0.7f, 0.9f, 0.12f} : Vec3{0.12f, 0.9f, len * 0.7f};
                signs[(colour + 1) % 3].Box(face + dir * 0.08f + Vec3(0, 4.4f, 0), signSize);
            }
        } else if (h > 18.0f) {
            plant.Box({lx + w * 0.15f, h + 1.2f, lz - d * 0.1f}, {w * 0.3f, 2.4f, d * 0.35f});
            plant.Box({lx, h + 0.45f, lz}, {w + 0.2f, 0.9f, 0.3f});  // a parapet's middle rib
        }
    }
    for (auto& [style, mb] : byStyle) {
        auto facade = Mat("Facade " + std::to_string(style), {1, 1, 1, 1}, FacadeTexture(style));
        AddMesh(Child(block, "Facades_" + std::to_string(style)), mb.Build("Facades"), facade);
    }
    // Roofs, awnings, shop signs and roof plant: plain colours, one painted mesh.
    static const Color kAwning[3] = {
        {0.2f, 0.5f, 0.75f, 1}, {0.85f, 0.3f, 0.2f, 1}, {0.25f, 0.6f, 0.3f, 1}};
    std::vector<std::pair<const MeshBuilder*, Color>> parts{{&roofs, {0.62f, 0.28f, 0.18f, 1}},
                                                            {&plant, {0.55f, 0.56f, 0.58f, 1}}};
    for (int c = 0; c < 3; ++c) {
        parts.push_back({&awnings[c], kAwning[c]});
        parts.push_back({&signs[c],
                         {kAwning[c].r * 0.6f + 0.4f, kAwning[c].g * 0.6f + 0.4f,
                          kAwning[c].b * 0.6f + 0.4f, 1}});
    }
    if (!roofs.Empty() || !plant.Empty() || !awnings[0].Empty() || !awnings[1].Empty() ||
        !awnings[2].Empty()) {
        auto& dressing = Child(block, "Dressing");
        dressing.layer = kDetailLayer;
        AddMesh(dressing, MeshBuilder::Painted(parts, "Block Dressing"), TownPaint())
            .shadowCastingMode = ShadowCastingMode::Off;
    }
}

// What TownBlock and Trees draw from the dice, drawn and thrown away.
void RollBlock(TownDice& dice) {
    for (int i = 0; i < 4; ++i) {
        if (dice.Value() < 0.15f) continue;
        dice.Range(11.0f, 16.0f), dice.Range(11.0f, 16.0f), dice.Range(6.0f, 26.0f);
        dice.Range(0, 4);
    }
}
void RollTrees(int count, TownDice& dice) {
    for (int i = 0; i < count; ++i)
        dice.Range(-16.0f, 16.0f), dice.Range(-16.0f, 16.0f), dice.Range(3.0f, 5.0f),
            dice.Range(1.6f, 2.6f);
}

void Trees(GameObject& parent, const Vec3& center, int count, const std::string& name,
           TownDice& dice) {
    auto& grove = Child(parent, name, center);
    MeshBuilder trunks, crowns;
    for (int i = 0; i < count; ++i) {
        const Vec3 p(dice.Range(-16.0f, 16.0f), 0, dice.Range(-16.0f, 16.0f));
        const float h = dice.Range(3.0f, 5.0f);
        trunks.Cylinder(p, 0.25f, h, 6);
        const float r = dice.Range(1.6f, 2.6f);
        if (i % 3 == 2) {  // a tall narrow tree among the round ones
            crowns.Sphere(p + Vec3(0, h + 0.6f, 0), r * 0.7f);
            crowns.Sphere(p + Vec3(0, h + 2.0f, 0), r * 0.55f);
            crowns.Sphere(p + Vec3(0, h + 3.1f, 0), r * 0.35f);
        } else {
            crowns.Sphere(p + Vec3(0, h + 1.2f, 0), r);
        }
        auto& t = Child(grove, "Tree_" + std::to_string(i), p + Vec3(0, h * 0.5f, 0));
        AddBoxCollider(t, {0.5f, h, 0.5f});
    }
    AddMesh(Child(grove, "Trunks"), trunks.Build("Trunks"), Mat("Bark", {0.36f, 0.25f, 0.16f, 1}));
    AddMesh(Child(grove, "Crowns"), crowns.Build("Crowns"), Mat("Leaves", {0.2f, 0.45f, 0.18f, 1}));
}

// An empty object that marks a place and a heading; without a tag argument its tag is left as it
// was created.
GameObject& Point(GameObject& parent, std::string name, const Vec3& pos, float yaw,
                  const char* tag = nullptr) {
    auto& p = Child(parent, std::move(name), pos, {0, yaw, 0});
    if (tag) p.tag = tag;
    return p;
}

// The heading (yaw) along a straight road tile's open direction.
float RoadYaw(const WorldMap& map, int col, int row) {
    // Gives 90 only when the cell opens east or west and neither north nor south. Corners,
    // junctions and cells with no open edge give 0.
    const auto e = map.OpenEdges(col, row);
    return (e & East) || (e & West) ? ((e & North) || (e & South) ? 0.0f : 90.0f) : 0.0f;
}
// A point in the left-hand lane of a road cell, facing along it.
Vec3 LanePoint(const WorldMap& map, int col, int row, float yaw) {
    // At yaw 0 the lane is on the -x side and at yaw 90 on the +z side. Adding 180 to the yaw
    // moves the point across to the opposite lane, which the destinations below make use of.
    const Quat q = Quaternion::Euler(0, yaw, 0);
    return map.CellCenter(col, row) + q * Vec3(-kLaneOffset, 0.0f, 0.0f) + Vec3(0, 0.05f, 0);
}
}  // namespace

std::vector<std::shared_ptr<Material>> WetMaterials() { return {AsphaltMat(), SidewalkMat()}; }
std::vector<std::shared_ptr<Material>> GlowMaterials() { return NightGlowMaterials(); }
std::vector<std::pair<std::shared_ptr<Material>, std::shared_ptr<Texture>>> NightFacades() {
    std::vector<std::pair<std::shared_ptr<Material>, std::shared_ptr<Texture>>> out;
    for (int style = 0; style < 4; ++style)
        out.emplace_back(Mat("Facade " + std::to_string(style), {1, 1, 1, 1}, FacadeTexture(style)),
                         FacadeNightTexture(style));
    return out;
}

WorldObjects BuildWorld(Scene& scene, const WorldMap& map, const WorldOptions& options) {
    WorldObjects out;
    auto& world = scene.CreateObject("World");
    out.root = &world;
    const float span = std::max(map.Width(), map.Height()) * kTileSize + 200.0f;

    // Ground under everything, a hair below the tiles so their colliders come first.
    auto& ground = Child(world, "Ground", {0, -0.01f, 0});
    AddBoxCollider(ground, {span, 1.0f, span}, {0, -0.5f, 0});
    {
        MeshBuilder mb;
        FlatRect(mb, {-span * 0.5f, -span * 0.5f, span * 0.5f, span * 0.5f}, 0.0f, 1.0f / 10.0f);
        AddMesh(Child(ground, "Grass"), mb.Build("Ground"),
                Mat("Grass", {1, 1, 1, 1}, GrassTexture()))
            .shadowCastingMode = ShadowCastingMode::Off;
    }

    // Walls around the town, so nothing drives off the edge of the world.
    BuildWorldEdge(world, map.Width() * kTileSize * 0.5f + 10.0f,
                   map.Height() * kTileSize * 0.5f + 10.0f);

    const auto landmarks = options.buildings ? LandmarkCells(map) : std::set<std::pair<int, int>>{};
    auto& roads = Child(world, "Roads");
    auto& town = Child(world, "Town");
    TownDice dice;
    for (int r = 0; r < map.Height(); ++r) {
        for (int c = 0; c < map.Width(); ++c) {
            const Vec3 center = map.CellCenter(c, r);
            switch (map.At(c, r)) {
                case '#':
                case 'S': {
                    auto p = map.Placement(c, r);
                    if (!p) break;
                    auto& tile = RoadTile(roads, map, c, r, *p);
                    ++out.roadTiles;
                    if (options.onRoadTile) options.onRoadTile(tile, *p);
                    break;
                }
                case '.':
                    // A landmark's lot still rolls the town's dice, so the rest of the
                    // town stands where it always has.
                    if (landmarks.count({c, r}))
                        RollBlock(dice);
                    else if (options.buildings)
                        TownBlock(town, center, c, r, dice);
                    break;
                case 'P':
                    if (landmarks.count({c, r})) {
                        RollTrees(7, dice);
                        break;
                    }
                    Trees(town, center, 7, "Park_" + std::to_string(c) + "_" + std::to_string(r),
                          dice);
                    break;
                case 'M': {
                    auto& mud =
                        Child(world, "Mud_" + std::to_string(c) + "_" + std::to_string(r), center);
                    mud.tag = "Mud";
                    AddBoxCollider(mud, {kTileSize, 0.5f, kTileSize}, {0, -0.24f, 0});
                    // The area above it, for what gets dirty in the mud.
                    auto& area = Child(mud, "MudArea");
                    area.tag = "Mud";
                    AddBoxCollider(area, {kTileSize, 4.0f, kTileSize}, {0, 2.0f, 0}).isTrigger =
                        true;
                    MeshBuilder mb;
                    FlatRect(mb, {-H, -H, H, H}, 0.012f, 1.0f / 10.0f);
                    AddMesh(Child(mud, "Surface"), mb.Build("Mud"),
                            Mat("Mud", {1, 1, 1, 1}, MudTexture()))
                        .shadowCastingMode = ShadowCastingMode::Off;
                    break;
                }
                default: break;
            }
        }
    }

    const StreetLights lights = BuildStreetFurniture(scene, world, map);
    out.nightLights = lights.pools;
    out.streetLights = lights.count;

    // Named points.
    auto& points = Child(world, "Points");
    const auto [sc, sr] = map.Find('S').front();
    const float spawnYaw = RoadYaw(map, sc, sr) == 90.0f ? 90.0f : 0.0f;
    // The player starts at the kerb, clear of the traffic lane: cars pass beside the
    // vehicle instead of queueing against its back.
    const Vec3 kerbSide = Quaternion::Euler(0, spawnYaw, 0) *
                          Vec3(-(kRoadHalfWidth - kSpawnKerbGap - kLaneOffset), 0.0f, 0.0f);
    out.spawnpoint =
        &Point(points, "Spawnpoint", LanePoint(map, sc, sr, spawnYaw) + kerbSide, spawnYaw);

    // Straight road cells, spread over the map, for the other points.
    std::vector<std::pair<int, int>> straights;
    for (int r = 0; r < map.Height(); ++r)
        for (int c = 0; c < map.Width(); ++c)
            if (map.IsRoad(c, r)) {
                auto p = map.Placement(c, r);
                if (p && p->shape == RoadShape::Straight && map.At(c, r) != 'S')
                    straights.emplace_back(c, r);
            }
    auto pick = [&](size_t i, size_t n) {
        return straights[(i * straights.size()) / n + (straights.size() / n) / 2];
    };

    // The members of a room start together on the spawn street, at both kerbs, a bus
    // length apart, so players who meet in the lobby find each other on the road.
    out.onlineSpawnpoints = &Child(points, "OnlineSpawnPoints");
    for (int i = 0; i < 10; ++i) {
        const float yaw = spawnYaw + (i % 2 == 0 ? 0.0f : 180.0f);
        const Quat q = Quaternion::Euler(0, yaw, 0);
        // Measured along the spawn's heading, so neighbouring numbers face each other.
        const float along = (float(i / 2) - 2.0f) * kOnlineSpawnGap * (i % 2 == 0 ? 1.0f : -1.0f);
        const Vec3 at = LanePoint(map, sc, sr, yaw) +
                        q * Vec3(-(kRoadHalfWidth - kSpawnKerbGap - kLaneOffset), 0.0f, along);
        Point(*out.onlineSpawnpoints, "SpawnPoint_" + std::to_string(i), at, yaw);
    }
    auto& rescue = Child(points, "Teleports");
    for (int i = 0; i < 8; ++i) {
        const auto [c, r] = pick(static_cast<size_t>(i) * 3 + 1, 24);
        const float yaw = RoadYaw(map, c, r);
        Point(rescue, "Crane_" + std::to_string(i), LanePoint(map, c, r, yaw), yaw, "Teleport");
    }
    out.destinations = &Child(points, "Destinations");
    // Each destination on its landmark's lot; on a map without the lot, on a street.
    const std::set<std::string> built =
        options.buildings ? BuildLandmarks(world, map, *out.destinations) : std::set<std::string>{};
    const char* names[] = {"Garage", "POI", "GasStation", "TestTrack", "RestArea1", "RestArea2"};
    for (int i = 0; i < 6; ++i) {
        if (built.count(names[i])) continue;
        const auto [c, r] = pick(static_cast<size_t>(i) * 4 + 2, 24);
        const float yaw = RoadYaw(map, c, r) + 180.0f;
        Point(*out.destinations, names[i], LanePoint(map, c, r, yaw), yaw);
    }
    // Roadside television cameras on the sidewalk of every third straight road, high up,
    // so the nearest one looks along the street the vehicle is on.
    auto& cams = Child(points, "CinematicPoints");
    for (size_t i = 0; i < straights.size(); i += 3) {
        const auto [c, r] = straights[i];
        const float yaw = RoadYaw(map, c, r);
        const Vec3 side = Quaternion::Euler(0, yaw, 0) * Vec3(R + 2.5f, 5.5f, 0.0f);
        Point(cams, "Cinematic_" + std::to_string(i / 3), map.CellCenter(c, r) + side, yaw,
              "Cinematic");
    }
    return out;
}

}  // namespace kemudi::content
