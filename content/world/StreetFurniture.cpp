#include "content/world/StreetFurniture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/world/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi::content {

namespace {

constexpr float kPoleHeight = 7.5f, kArm = 1.8f, kPoolRadius = 6.5f;

std::shared_ptr<Material> LampHeadMat() {
    auto m = Mat("Street Lamp", {0.85f, 0.85f, 0.8f, 1});
    m->SetColor("_EmissionColor", {1.0f, 0.85f, 0.55f, 1});
    return m;
}

// The warm pool a street light throws on the road: brightest under the lamp, fading out.
std::shared_ptr<Texture> PoolTexture() {
    static const auto tex = [] {
        constexpr int n = 64;
        auto t = std::make_shared<Texture>(n, n, Color{1, 1, 1, 0});
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
                const float r = std::sqrt(u * u + v * v);
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                t->SetPixel(x, y, {1.0f, 0.82f, 0.5f, 0.5f * a * a});
            }
        t->name = "Street Light Pool";
        t->wrapMode = WrapMode::Clamp;
        return t;
    }();
    return tex;
}

void FlatQuad(MeshBuilder& mb, const Vec3& c, float r, float y) {
    mb.Quad({c.x - r, y, c.z - r}, {c.x - r, y, c.z + r}, {c.x + r, y, c.z + r},
            {c.x + r, y, c.z - r});
}

// A cell of the pools' grid, so what is behind the camera is still culled.
int CellKey(const Vec3& p) {
    return int(std::floor(p.x / 160.0f)) * 1000 + int(std::floor(p.z / 160.0f));
}

}  // namespace

std::vector<std::shared_ptr<Material>> NightGlowMaterials() {
    return {LampHeadMat()};
}

StreetLights BuildStreetFurniture(Scene& scene, GameObject& world, const WorldMap& map) {
    StreetLights out;
    auto& street = Child(world, "StreetFurniture");
    out.poles = &street;
    MeshBuilder poles, heads, benches, bins;
    std::map<int, MeshBuilder> pools;
    const float R = kRoadHalfWidth;
    int n = 0;
    for (int r = 0; r < map.Height(); ++r)
        for (int c = 0; c < map.Width(); ++c) {
            if (!map.IsRoad(c, r)) continue;
            const auto p = map.Placement(c, r);
            if (!p || (p->shape != RoadShape::Straight && p->shape != RoadShape::DeadEnd)) continue;
            const Quat q = Quaternion::Euler(0, p->yaw, 0);
            const Vec3 centre = map.CellCenter(c, r);
            // One light each side, staggered, on the pavement's road edge; the arm
            // reaches over the lane.
            for (float s : {-1.0f, 1.0f}) {
                const Vec3 base = centre + q * Vec3(s * (R + 0.9f), 0, s * 10.0f);
                const Vec3 over = centre + q * Vec3(s * (R + 0.9f - kArm), 0, s * 10.0f);
                poles.Cylinder(base, 0.11f, kPoleHeight, 6);
                const Vec3 armMid = (base + over) * 0.5f + Vec3(0, kPoleHeight - 0.1f, 0);
                poles.Box(armMid, {kArm + 0.1f, 0.1f, 0.1f}, q);
                heads.Box(over + Vec3(0, kPoleHeight - 0.22f, 0), {0.7f, 0.16f, 0.32f}, q);
                const Vec3 pool = centre + q * Vec3(s * (R - kArm * 0.6f), 0, s * 10.0f);
                FlatQuad(pools[CellKey(pool)], pool, kPoolRadius, 0.04f);
                ++n;
            }
            // A bench and a bin on one pavement of every other straight.
            if ((c + r) % 2 == 0) {
                const Vec3 b = centre + q * Vec3(-(R + 2.6f), 0, -2.0f);
                benches.Box(b + Vec3(0, 0.45f, 0), {0.45f, 0.06f, 1.8f}, q);
                benches.Box(b + q * Vec3(-0.22f, 0.75f, 0), {0.06f, 0.45f, 1.8f}, q);
                for (float e : {-0.8f, 0.8f})
                    benches.Box(b + q * Vec3(0, 0.22f, e), {0.4f, 0.44f, 0.06f}, q);
                bins.Cylinder(centre + q * Vec3(-(R + 2.6f), 0, 1.2f), 0.28f, 0.9f, 8);
            }
        }
    out.count = n;
    // Poles, benches and bins in one painted mesh; their shadows are not worth a pass.
    AddMesh(Child(street, "Furniture"),
            MeshBuilder::Painted({{&poles, {0.35f, 0.37f, 0.4f, 1}},
                                  {&benches, {0.5f, 0.33f, 0.18f, 1}},
                                  {&bins, {0.15f, 0.4f, 0.22f, 1}}},
                                 "Street Furniture"),
            Mat("Town Paint", {1, 1, 1, 1}))
        .shadowCastingMode = ShadowCastingMode::Off;
    AddMesh(Child(street, "Heads"), heads.Build("Street Light Heads"), LampHeadMat())
        .shadowCastingMode = ShadowCastingMode::Off;
    SetLayerRecursive(street, kDetailLayer);

    // The pools: their own root, not batched with the town (they are blended, and shown
    // only at night), one mesh per stretch of ground.
    auto& night = scene.CreateObject("NightLights");
    out.pools = &night;
    auto poolMat = Mat("Street Light Pool", {1, 1, 1, 1}, PoolTexture(), "Unlit/Transparent");
    int i = 0;
    for (auto& [key, mb] : pools) {
        auto& go = Child(night, "Pools_" + std::to_string(i++));
        AddMesh(go, mb.Build("Street Light Pools"), poolMat).shadowCastingMode =
            ShadowCastingMode::Off;
    }
    night.SetActive(false);
    return out;
}

}  // namespace kemudi::content
