/*
 * Rings the town with four walls, then lays a sloping bank and its trees outside them, all sized
 * from the two half extents. The wall thickness fixes where the bank begins, and the bank's inner
 * and outer corner rings fix the tree line, so a changed constant moves everything beyond it. Box
 * colliders are added to the walls only.
 */
#include "content/world/WorldEdge.h"

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "engine/render/Renderer.h"

namespace kemudi::content {

namespace {
constexpr float kWallThickness = 2.0f, kWallHeight = 2.4f;
constexpr float kColliderHeight = 6.0f;
constexpr float kBankWidth = 70.0f, kBankRise = 18.0f;  // the ground rising behind the wall
constexpr float kTreeSpacing = 30.0f;
}  // namespace

GameObject& BuildWorldEdge(GameObject& world, float hx, float hz) {
    auto& edge = Child(world, "Edge");
    auto concrete = Mat("Concrete", {0.68f, 0.67f, 0.64f, 1});
    auto cap = Mat("Concrete Cap", {0.45f, 0.45f, 0.44f, 1});
    struct Side {
        const char* name;
        Vec3 at, size;
    };
    // Only x and z of each size are used; heights come from the constants. The added thickness
    // carries each wall to its neighbours' outer faces and closes the corners: with hx = 100 the
    // north wall spans x = -101 to 101.
    const Side sides[] = {
        {"North", {0, 0, hz}, {hx * 2 + kWallThickness, 0, kWallThickness}},
        {"South", {0, 0, -hz}, {hx * 2 + kWallThickness, 0, kWallThickness}},
        {"East", {hx, 0, 0}, {kWallThickness, 0, hz * 2 + kWallThickness}},
        {"West", {-hx, 0, 0}, {kWallThickness, 0, hz * 2 + kWallThickness}},
    };
    for (const Side& s : sides) {
        auto& wall = Child(edge, s.name, s.at);
        // The collider spans y = -1 to 5, well above the 2.4 m wall.
        AddBoxCollider(wall, {s.size.x, kColliderHeight, s.size.z},
                       {0, kColliderHeight * 0.5f - 1.0f, 0});
        MeshBuilder body, top;
        body.Box({0, kWallHeight * 0.5f, 0}, {s.size.x, kWallHeight, s.size.z}, Quat(1, 0, 0, 0),
                 0.25f);
        top.Box({0, kWallHeight + 0.1f, 0}, {s.size.x + 0.2f, 0.2f, s.size.z + 0.2f});
        AddMesh(Child(wall, "Wall"), body.Build(std::string("Wall ") + s.name), concrete);
        AddMesh(Child(wall, "Cap"), top.Build(std::string("Cap ") + s.name), cap);
    }

    // The bank: four slopes framing the town, from the foot of the wall's outer face up
    // to a ridge, each facing inward.
    const float xi = hx + kWallThickness * 0.5f, zi = hz + kWallThickness * 0.5f;
    const float xo = xi + kBankWidth, zo = zi + kBankWidth;
    // Both rings list their corners in the same order; the quads and the tree rows pair them by
    // index.
    const Vec3 inner[4] = {{xi, 0, -zi}, {xi, 0, zi}, {-xi, 0, zi}, {-xi, 0, -zi}};
    const Vec3 outer[4] = {
        {xo, kBankRise, -zo}, {xo, kBankRise, zo}, {-xo, kBankRise, zo}, {-xo, kBankRise, -zo}};
    MeshBuilder bank;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        // One texture unit covers ten metres, so a 200 m inner edge gets 20 by 7.
        const float length = glm::length(inner[n] - inner[k]) / 10.0f;
        bank.Quad(inner[k], inner[n], outer[n], outer[k], {0, 0}, {length, kBankWidth / 10.0f});
    }
    AddMesh(Child(edge, "Bank"), bank.Build("Bank"), Mat("Grass", {1, 1, 1, 1}, GrassTexture()))
        .shadowCastingMode = ShadowCastingMode::Off;

    // A row of trees along the middle of each slope, so it reads as a hillside.
    MeshBuilder trunks, crowns;
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = (inner[k] + outer[k]) * 0.5f,
                   b = (inner[(k + 1) % 4] + outer[(k + 1) % 4]) * 0.5f;
        // Both corners stay empty: a 472 m row gives count 15 and 14 trees about 31.5 m apart. A
        // count below 2 plants nothing, so the division never sees zero.
        const int count = int(glm::length(b - a) / kTreeSpacing);
        for (int i = 1; i < count; ++i) {
            // Sunk 0.3 m so the slope leaves no gap under the trunk's downhill side.
            const Vec3 foot = a + (b - a) * (float(i) / float(count)) - Vec3(0, 0.3f, 0);
            // Varies the height from 4.0 to 6.4 m by index, so every build gives the same trees.
            const float h = 4.0f + float((i * 7 + k * 3) % 5) * 0.6f;
            trunks.Cylinder(foot, 0.3f, h, 6);
            crowns.Sphere(foot + Vec3(0, h + 1.2f, 0), 2.6f, 7, 5);
        }
    }
    AddMesh(Child(edge, "Trunks"), trunks.Build("Bank Trunks"),
            Mat("Bark", {0.36f, 0.25f, 0.16f, 1}));
    AddMesh(Child(edge, "Crowns"), crowns.Build("Bank Crowns"),
            Mat("Leaves", {0.2f, 0.45f, 0.18f, 1}));
    return edge;
}

}  // namespace kemudi::content
