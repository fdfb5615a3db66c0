#include "content/customization/CustomizationContent.h"

#include <cmath>
#include <map>
#include <string>

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/vehicles/VehicleDetails.h"
#include "content/vehicles/VehicleModel.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/ParticleRenderer.h"
#include "game/customization/LiveryDecoder.h"
#include "game/customization/LiveryEncoder.h"
#include "game/customization/NumberPlate.h"
#include "game/customization/SendManager.h"
#include "game/customization/VehicleMod.h"
#include "game/driving/MudController.h"
#include "game/driving/VehicleMud.h"
#include "game/driving/VehicleSuspension.h"
#include "game/equipment/Mata.h"
#include "game/online/VehicleNetwork.h"
#include "engine/ui/Text.h"

namespace kemudi::content {

namespace {

// The number of rim templates, and the size of their mesh cache. The last model is also the
// template's own rim.
constexpr int kRimModels = 25;

// The look of rim model `model`: the mesh and its garage picture both read it.
struct RimShape {
    int spokes;
    float dish;   // radius of the rim's lip
    float width;  // along the axle
    float hub;
    float thick;  // of a spoke, across it
};

RimShape RimShapeOf(int model) {
    const int spokeCounts[] = {0, 3, 4, 5, 6, 7, 8, 10, 12};
    RimShape r;
    r.spokes = spokeCounts[model % 9];
    r.dish = 0.52f + 0.04f * static_cast<float>((model / 9) % 3);
    r.width = 0.05f + 0.03f * static_cast<float>(model % 2);
    r.hub = 0.14f + 0.02f * static_cast<float>(model % 3);
    r.thick = model % 4 == 0 ? 0.12f : 0.07f;
    return r;
}

// A rim in wheel units (radius 1 is the tyre's radius): a disc, a hub and spokes. The
// rim object is scaled by the wheel radius, so one model fits every vehicle.
std::shared_ptr<Mesh> RimMesh(int model) {
    MeshBuilder mb;
    const RimShape r = RimShapeOf(model);
    mb.Wheel(Vec3(0.0f), r.dish, r.width, 16);
    mb.Wheel(Vec3(0.0f), r.hub, r.width * 1.6f, 10);
    for (int s = 0; s < r.spokes; ++s) {
        const float a = 360.0f * static_cast<float>(s) / static_cast<float>(r.spokes);
        const Quat turn = Quaternion::Euler(a, 0, 0);
        mb.Box(turn * Vec3(0, r.dish * 0.5f, 0), {r.width * 1.3f, r.dish * 0.9f, r.thick}, turn);
    }
    if (r.spokes == 0)  // a plain dish with holes drawn as studs
        for (int s = 0; s < 5; ++s) {
            const Quat turn = Quaternion::Euler(72.0f * static_cast<float>(s), 0, 0);
            mb.Box(turn * Vec3(0, 0.3f, 0), {r.width * 1.2f, 0.08f, 0.08f}, turn);
        }
    return mb.Build("Rims " + std::to_string(model + 1));
}

// The garage button's picture of a rim, seen from the front in a plain silver inside a
// dark tyre: the same spokes, lip and hub as the mesh.
Bitmap RimPicture(int model, int size) {
    const RimShape r = RimShapeOf(model);
    const Color tyre{0.12f, 0.12f, 0.13f, 1}, dish{0.45f, 0.46f, 0.5f, 1},
        metal{0.8f, 0.8f, 0.83f, 1}, clear{0, 0, 0, 0};
    Bitmap img(size, size);
    const float half = 0.5f * static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Wheel units, y up, a little margin round the tyre.
            const float u = (static_cast<float>(x) + 0.5f - half) / half * 1.05f;
            const float v = (half - static_cast<float>(y) - 0.5f) / half * 1.05f;
            const float d = std::sqrt(u * u + v * v);
            Color c = clear;
            if (d <= 1.0f) c = tyre;
            if (d <= r.dish) c = d >= r.dish - 0.05f ? metal : dish;
            if (d <= r.dish * 0.92f) {
                bool spoke = false;
                const int n = r.spokes ? r.spokes : 5;
                const float reach = r.spokes ? r.dish * 0.92f : 0.34f;
                const float across = r.spokes ? r.thick : 0.08f;
                for (int s = 0; s < n && !spoke; ++s) {
                    // Spoke s points up, turned by s/n of a turn.
                    const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(n);
                    const float along = u * -std::sin(a) + v * std::cos(a);
                    const float side = u * std::cos(a) + v * std::sin(a);
                    if (r.spokes)
                        spoke = along >= 0 && along <= reach && std::fabs(side) <= across * 0.5f;
                    else  // the plain dish's studs
                        spoke = std::fabs(along - 0.3f) <= 0.04f && std::fabs(side) <= across * 0.5f;
                }
                if (spoke) c = metal;
            }
            if (d <= r.hub) c = metal;
            img.SetPixel(x, y, c);
        }
    return img;
}

// An eyelid: a thin band over the top of the eye; blend shape 0 pulls its lower edge
// down over the whole eye (weight 100: closed).
std::shared_ptr<Mesh> EyelidMesh(float r) {
    // One mesh for each radius, shared by the eyes of that size. The exact float is the key, so
    // callers must compute the radius the same way to get the same mesh.
    static std::map<float, std::shared_ptr<Mesh>> made;
    auto& mesh = made[r];
    if (mesh) return mesh;
    MeshBuilder mb;
    mb.Box({0, r * 0.95f, 0}, {r * 2.1f, r * 0.1f, r * 0.5f});
    mesh = mb.Build("Kelopak");
    BlendShape close{"Tutup", {}, {}};
    // The band runs from 0.9r to 1.0r, so comparing with its middle at 0.95r picks out the lower
    // vertices. Moved by -1.9r they end at -1.0r, and the closed lid covers the eye from top to
    // bottom.
    for (const Vec3& v : mesh->Vertices())
        close.deltaVertices.push_back(v.y < r * 0.95f ? Vec3(0, -r * 1.9f, 0) : Vec3(0.0f));
    mesh->AddBlendShape(std::move(close));
    return mesh;
}

struct LiveryLook {
    Color base, stripe;
    int pattern;
};

// Entry i becomes "Livery i+1". The deferred textures keep references to these entries, so the
// table must stay static.
const LiveryLook kLiveries[8] = {
    {{0.85f, 0.1f, 0.1f, 1}, {0.98f, 0.95f, 0.9f, 1}, 1},
    {{0.1f, 0.1f, 0.12f, 1}, {0.95f, 0.75f, 0.1f, 1}, 0},
    {{0.98f, 0.6f, 0.1f, 1}, {0.2f, 0.2f, 0.25f, 1}, 2},
    {{0.15f, 0.55f, 0.25f, 1}, {0.95f, 0.95f, 0.95f, 1}, 3},
    {{0.55f, 0.2f, 0.65f, 1}, {0.95f, 0.85f, 0.2f, 1}, 1},
    {{0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.3f, 0.8f, 1}, 2},
    {{0.2f, 0.7f, 0.85f, 1}, {0.05f, 0.2f, 0.4f, 1}, 0},
    {{0.95f, 0.85f, 0.15f, 1}, {0.75f, 0.1f, 0.1f, 1}, 3},
};

// The name is the key, an underscore and the number, as in "Bodykit_2". AdoptAsVariant follows the
// same pattern, and the two must stay in step.
GameObject& Variant(GameObject& mods, const char* key, int n) {
    return Child(mods, std::string(key) + "_" + std::to_string(n));
}

// Puts an existing body-kit part of the model under "Mods" as variant 0 of its key,
// where it stands now.
void AdoptAsVariant(GameObject* part, GameObject& mods, const char* key) {
    // A model without this part simply has no variant 0 for the key. The part is moved, not
    // copied, so pointers to it in VehicleModelParts still hold afterwards.
    if (!part) return;
    part->transform().SetParent(&mods.transform(), true);
    part->name = std::string(key) + "_0";
}

void AddVariants(GameObject& root, const VehicleModelParts& p, const VehicleDimensions& d) {
    // Taken from the body's renderer as a shared material, not a copy.
    auto livery = p.meshBody->GetComponent<Renderer>()->SharedMaterial();
    auto trim = Mat("Trim", {0.12f, 0.12f, 0.13f, 1});
    auto chrome = Mat("Chrome", {0.8f, 0.82f, 0.85f, 1});
    chrome->SetFloat("_Smoothness", 0.9f);
    auto blue = Mat("Strobo Biru", {0.1f, 0.3f, 1.0f, 1});
    auto red = Mat("Strobo Merah", {1.0f, 0.1f, 0.1f, 1});
    auto amber = Mat("Strobo Kuning", {1.0f, 0.65f, 0.05f, 1});
    auto white = Mat("Lampu Putih", {1.0f, 0.98f, 0.9f, 1});
    auto eyeWhite = Mat("Mata Putih", {0.97f, 0.97f, 0.97f, 1});
    auto pupil = Mat("Mata Hitam", {0.03f, 0.03f, 0.03f, 1});
    auto eyelid = Mat("Kelopak Mata", {0.2f, 0.2f, 0.22f, 1});

    auto& mods = Child(root, "Mods");
    const float hx = d.width * 0.5f, front = d.length * 0.5f, rear = -d.length * 0.5f;
    const float top = d.height, low = d.floor;

    // Body kit, side skirts and rear body kit wear the livery; variant 0 is the model's own.
    AdoptAsVariant(p.bodykit, mods, "Bodykit");
    Box(Variant(mods, "Bodykit", 1), "Lip", {d.width + 0.08f, 0.36f, 0.3f},
        {0, low + 0.14f, front + 0.14f}, livery);
    {
        auto& v = Variant(mods, "Bodykit", 2);
        Box(v, "Lip", {d.width + 0.04f, 0.3f, 0.24f}, {0, low + 0.15f, front + 0.1f}, livery);
        Box(v, "Splitter", {d.width + 0.2f, 0.05f, 0.4f}, {0, low + 0.02f, front + 0.16f}, trim);
    }
    AdoptAsVariant(p.sideSkirt, mods, "SideSkirt");
    // The middle between the axles. With a length of 10, a front overhang of 2 and a wheelbase of
    // 5, the axles are at 3 and -2 and the middle at 0.5.
    const float zc = front - d.frontOverhang - d.wheelbase * 0.5f;
    // Leaves 1.3 wheel radii free at each axle so the skirt clears the tyres: a wheelbase of 5 and
    // a radius of 0.5 give a skirt of 3.7.
    const float skirtLen = d.wheelbase - d.wheelRadius * 2.6f;
    for (int n = 1; n <= 2; ++n) {
        auto& v = Variant(mods, "SideSkirt", n);
        for (float s : {-1.0f, 1.0f})
            Box(v, s < 0 ? "Kiri" : "Kanan", {0.1f, 0.22f + 0.06f * n, skirtLen},
                {s * (hx + 0.05f), low + 0.08f, zc}, n == 1 ? livery : trim);
    }
    AdoptAsVariant(p.rearBodykit, mods, "RearBodykit");
    for (int n = 1; n <= 2; ++n) {
        auto& v = Variant(mods, "RearBodykit", n);
        Box(v, "Apron", {d.width + 0.06f, 0.34f, 0.28f}, {0, low + 0.14f, rear - 0.13f}, livery);
        // Four fins for variant 1 and six for variant 2. The divisor is one less than the count,
        // so the first and last fins land on -0.6 and 0.6 of the half width.
        for (int f = 0; f < 2 + n * 2; ++f) {
            const float x =
                -hx * 0.6f + hx * 1.2f * static_cast<float>(f) / static_cast<float>(1 + n * 2);
            Box(v, "Fin" + std::to_string(f), {0.04f, 0.18f, 0.3f}, {x, low + 0.02f, rear - 0.2f},
                trim);
        }
    }

    // Bumpers: bars in front of and behind the body.
    for (int n = 0; n < 3; ++n) {
        // Each variant is wider than the one before, at 80%, 90% and 100% of the body. The front
        // bars gain two upright posts from variant 1 on, and the last variant is chrome.
        auto& f = Variant(mods, "FrontBumper", n);
        Box(f, "Bar", {d.width * (0.8f + 0.1f * n), 0.12f, 0.1f}, {0, low + 0.4f, front + 0.3f},
            n == 2 ? chrome : trim);
        if (n >= 1)
            for (float s : {-1.0f, 1.0f})
                Box(f, s < 0 ? "TiangKiri" : "TiangKanan", {0.08f, 0.5f, 0.08f},
                    {s * hx * 0.45f, low + 0.45f, front + 0.3f}, trim);
        auto& r = Variant(mods, "RearBumper", n);
        Box(r, "Bar", {d.width * (0.8f + 0.1f * n), 0.12f, 0.1f}, {0, low + 0.35f, rear - 0.3f},
            n == 2 ? chrome : trim);
    }

    // Spoiler on the back of the roof: a wing on two posts.
    for (int n = 0; n < 3; ++n) {
        auto& v = Variant(mods, "Spoiler", n);
        // The wing rises with the number: 0.12, 0.22 and 0.32 above the roof. The posts are as
        // long as that height and centred at half of it, so they reach from the roof to the wing.
        const float h = 0.12f + 0.1f * n;
        Box(v, "Sayap", {d.width * 0.9f, 0.05f, 0.35f + 0.1f * n}, {0, top + h, rear + 0.3f},
            n == 1 ? trim : livery);
        for (float s : {-1.0f, 1.0f})
            Box(v, s < 0 ? "Kiri" : "Kanan", {0.05f, h, 0.12f},
                {s * hx * 0.6f, top + h * 0.5f, rear + 0.3f}, trim);
    }

    // Strobe sets on the roof: a bar of alternating lamps (the lamp code animates them).
    auto strobeBar = [&](GameObject& v, float z, int lamps, float size, bool twoColour) {
        Box(v, "Dasar", {size * lamps + 0.1f, 0.06f, size + 0.06f}, {0, top + 0.03f, z}, trim);
        for (int i = 0; i < lamps; ++i) {
            // Centres the row on the vehicle: four lamps stand at -1.5, -0.5, 0.5 and 1.5 sizes.
            // The number in the name runs on across both halves, as in Kiri0, Kiri1, Kanan2,
            // Kanan3.
            const float x = (static_cast<float>(i) - (lamps - 1) * 0.5f) * size;
            const bool left = i < lamps / 2;
            Box(v, (left ? "Kiri" : "Kanan") + std::to_string(i), {size * 0.9f, size * 0.6f, size},
                {x, top + 0.06f + size * 0.3f, z}, twoColour ? (left ? red : blue) : amber);
        }
    };
    const char* strobes[3] = {"Strobo1", "Strobo2", "Strobo3"};
    // The sets lie 0.35 apart along the roof, and the deepest base is 0.28, so one variant from
    // each set can be fitted together without overlap. The first two sets are red and blue, the
    // third amber.
    for (int s = 0; s < 3; ++s)
        for (int n = 0; n < 3; ++n)
            strobeBar(Variant(mods, strobes[s], n), front - 0.5f - 0.35f * s, 4 + 2 * n,
                      0.16f + 0.03f * s, s != 2);
    const char* rearStrobes[2] = {"StroboBelakang1", "StroboBelakang2"};
    // The same at the back with smaller bars: a spacing of 0.3 against a base depth of 0.21.
    for (int s = 0; s < 2; ++s)
        for (int n = 0; n < 3; ++n)
            strobeBar(Variant(mods, rearStrobes[s], n), rear + 0.4f + 0.3f * s, 2 + 2 * n, 0.15f,
                      s == 0);

    // Light bar and matrix lamp along the front of the roof.
    for (int n = 0; n < 3; ++n) {
        auto& v = Variant(mods, "LightBar", n);
        const int lamps = 4 + 2 * n;
        Box(v, "Rangka", {d.width * 0.8f, 0.08f, 0.12f}, {0, top + 0.22f, front - 0.2f}, trim);
        for (int i = 0; i < lamps; ++i) {
            // Lamps share 75% of the width while the frame takes 80%, so the row stays within the
            // frame's ends however many there are.
            const float x =
                (static_cast<float>(i) - (lamps - 1) * 0.5f) * (d.width * 0.75f / lamps);
            Box(v, "Lampu" + std::to_string(i), {0.12f, 0.12f, 0.06f},
                {x, top + 0.22f, front - 0.12f}, white);
        }
    }
    for (int n = 0; n < 2; ++n) {
        auto& v = Variant(mods, "MatrixLamp", n);
        const int cells = 9;  // the matrix chaser's patterns number nine lights
        for (int i = 0; i < cells; ++i) {
            const float x = (static_cast<float>(i) - (cells - 1) * 0.5f) * (d.width * 0.8f / cells);
            // A cell fills 85% of its share of the width, which leaves a visible gap to its
            // neighbour.
            Box(v, "Sel" + std::to_string(i),
                {d.width * 0.8f / cells * 0.85f, 0.08f + 0.06f * n, 0.04f},
                {x, top - 0.09f, front + 0.02f}, amber);
        }
    }

    // Eyes above the windscreen: a white, a pupil ("BolaMata") in front of it.
    for (int n = 0; n < 2; ++n) {
        auto& v = Variant(mods, "Mata", n);
        // Only two radii occur, 0.18 and 0.24, so EyelidMesh builds two meshes for all the eyes.
        const float r = 0.18f + 0.06f * n;
        for (float s : {-1.0f, 1.0f}) {
            auto& eye = Child(v, s < 0 ? "MataKiri" : "MataKanan",
                              {s * hx * 0.45f, top - r - 0.05f, front + 0.02f});
            MeshBuilder white;
            white.Sphere(Vec3(0.0f), r, 12, 8);
            AddMesh(eye, white.Build("Mata"), eyeWhite).transform().SetLocalScale({1, 1, 0.35f});
            auto& ball = Child(eye, "BolaMata", {0, 0, r * 0.9f});
            MeshBuilder dot;
            dot.Sphere(Vec3(0.0f), r * 0.45f, 10, 6);
            AddMesh(ball, dot.Build("Bola Mata"), pupil);
            ball.AddComponent<BolaMata>();
            auto& lid = Child(eye, "Kelopak", {0, 0, r * 1.2f});
            // Each lid has its own skinned renderer because the blend weight belongs to the
            // renderer. Eyes can then close separately although they share a mesh.
            auto& skin = lid.AddComponent<SkinnedMeshRenderer>();
            skin.sharedMesh = EyelidMesh(r);
            skin.SetSharedMaterial(eyelid);
            lid.AddComponent<Mata>();
        }
    }

    // Winglets at the rear corners of the roof.
    for (int n = 0; n < 3; ++n) {
        // The centre rises by half of what the height gains, so the lower edge rests on the roof
        // in every variant: 0.1 up for a height of 0.2, 0.18 up for 0.36.
        auto& v = Variant(mods, "Winglet", n);
        for (float s : {-1.0f, 1.0f})
            Box(v, s < 0 ? "Kiri" : "Kanan", {0.04f, 0.2f + 0.08f * n, 0.5f},
                {s * (hx - 0.05f), top + 0.1f + 0.04f * n, rear + 0.35f}, n == 0 ? livery : trim);
    }

    // Nothing is fitted until the stored choice or the owner's call shows a variant.
    for (Transform* v : mods.transform().Children()) v->gameObject().SetActive(false);
}

// Mud: four particle systems at the wheels, and dirt on the body's own material.
void AddMud(GameObject& root, const VehicleModelParts& p) {
    auto mudMat = Mat("Cipratan Lumpur", {0.36f, 0.26f, 0.16f, 1}, nullptr, "Particles");
    auto& mud = root.AddComponent<VehicleMud>();
    // The slots follow the order of wheelPositions: front left, front right, rear left, rear
    // right. Changing one of the three lists alone would send mud to the wrong wheel.
    Ref<ParticleSystem>* slots[4] = {&mud.MudFL, &mud.MudFR, &mud.MudRL, &mud.MudRR};
    const char* names[4] = {"MudFL", "MudFR", "MudRL", "MudRR"};
    for (int i = 0; i < 4; ++i) {
        // Drops the emitter to a fifth of the wheel position's height and moves it back by that
        // full height. A wheel at y = 0.5 puts it at y = 0.1 and 0.5 further back, behind the
        // tyre.
        const Vec3 at =
            p.wheelPositions[i] - Vec3(0, p.wheelPositions[i].y * 0.8f, p.wheelPositions[i].y);
        auto& go = Child(root, names[i], at, {-35, 180, 0});
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        // With a lifetime of at most 0.9 s, about 63 particles are alive at each wheel.
        ps.rateOverTime = 70.0f;
        ps.startLifetimeMin = 0.5f;
        ps.startLifetimeMax = 0.9f;
        ps.startSpeedMin = 3.0f;
        ps.startSpeedMax = 6.0f;
        ps.startSizeMin = 0.12f;
        ps.startSizeMax = 0.3f;
        ps.startColor = {0.36f, 0.26f, 0.16f, 1};
        ps.gravityModifier = 1.2f;
        ps.coneAngle = 30.0f;
        ps.endAlphaFactor = 0.3f;
        go.AddComponent<ParticleRenderer>().SetSharedMaterial(mudMat);
        *slots[i] = &ps;
    }
    auto& dirt = root.AddComponent<MudController>();
    // Dirt goes on the body's renderer only; the glass is left out.
    dirt.vehicleRenderer = p.meshBody->GetComponent<Renderer>();
}

// The exhaust at the rear left corner under the body: a pipe, grey smoke that grows and
// fades as it rises, and the backfire's short burst of flame.
void AddExhaust(GameObject& root, const VehicleDimensions& d, VehicleMod& mod) {
    const Vec3 at{-d.width * 0.32f, d.floor * 0.55f, -d.length * 0.5f - 0.02f};
    auto& pipe = Child(root, "Knalpot", at);
    Box(pipe, "Pipa", {0.09f, 0.09f, 0.25f}, {0, 0, 0.08f}, Mat("Knalpot", {0.2f, 0.2f, 0.22f, 1}));
    auto& smokeObject = Child(pipe, "NormalExhaust", {0, 0, -0.06f}, {-10, 180, 0});
    auto& smoke = smokeObject.AddComponent<ParticleSystem>();
    // Does not start by itself; VehicleMod receives the system below and decides when it runs.
    smoke.playOnAwake = false;
    smoke.startLifetimeMin = 1.2f;
    smoke.startLifetimeMax = 2.0f;
    smoke.startSpeedMin = 0.6f;
    smoke.startSpeedMax = 1.4f;
    smoke.startSizeMin = 0.2f;
    smoke.startSizeMax = 0.3f;
    // A puff born at 0.2 to 0.3 ends at 0.8 to 1.2, while its alpha falls to nothing, so it thins
    // out instead of vanishing at once.
    smoke.endSizeFactor = 4.0f;
    smoke.startColor = {0.78f, 0.78f, 0.8f, 0.75f};
    smoke.endAlphaFactor = 0.0f;
    smoke.gravityModifier = -0.03f;  // warm: it drifts up
    smoke.drag = 0.8f;
    smoke.coneAngle = 12.0f;
    smokeObject.AddComponent<ParticleRenderer>().SetSharedMaterial(
        Mat("Asap Knalpot", {1, 1, 1, 1}, nullptr, "Particles"));
    mod.NormalExhaust = &smoke;

    auto& fireObject = Child(pipe, "backFire", {0, 0, -0.06f}, {0, 180, 0});
    auto& fire = fireObject.AddComponent<ParticleSystem>();
    fire.playOnAwake = false;
    fire.rateOverTime = 0.0f;  // bursts only
    fire.startLifetimeMin = 0.08f;
    fire.startLifetimeMax = 0.2f;
    fire.startSpeedMin = 3.0f;
    fire.startSpeedMax = 6.0f;
    fire.startSizeMin = 0.1f;
    fire.startSizeMax = 0.22f;
    fire.endSizeFactor = 0.3f;
    fire.startColor = {1.0f, 0.55f, 0.1f, 1};
    fire.endAlphaFactor = 0.0f;
    fire.coneAngle = 15.0f;
    fireObject.AddComponent<ParticleRenderer>().SetSharedMaterial(
        Mat("Api Knalpot", {1.0f, 0.6f, 0.15f, 1}, nullptr, "Particles"));
    mod.backFire = &fire;
}

// A text label on each number plate, painted onto it; the mod writes the stored name
// there and, online, the vehicle's stream its owner's nickname.
void AddPlateLabels(GameObject& root, const VehicleModelParts& p, const VehicleDimensions& d,
                    VehicleMod& mod) {
    // Null on a template without the network component. That component must therefore be on the
    // root before this runs, or the stream gets no labels to write to.
    auto* stream = root.GetComponent<VehicleNetwork>();
    for (const char* side : {"Front", "Rear"}) {
        Transform* t = p.body->transform().Find(std::string("Details/Plates/") + side);
        // A model may lack either plate; its label fields then stay unset.
        if (!t) continue;
        auto& label = GameObject::Create("Label", t).AddComponent<Text>();
        label.text = PlateText(d);
        auto& plate = t->gameObject().AddComponent<NumberPlate>();
        plate.label = &label;
        // Starts equal to the label's text, so the plate and its label agree from the beginning.
        plate.shown = label.text;
        const bool front = side[0] == 'F';
        (front ? mod.plateFront : mod.plateRear) = &label;
        if (stream) (front ? stream->FrontPlate : stream->RearPlate) = &label;
    }
}

}  // namespace

void RegisterCustomizationContent() {
    for (int i = 0; i < 8; ++i) {
        const LiveryLook& l = kLiveries[i];
        auto texture = Texture::Deferred(
            512, 512, [&l] { return LiveryImage(l.base, l.stripe, l.pattern, 512); });
        texture->name = "Livery " + std::to_string(i + 1);
        Resources::Add<Texture>("Livery/" + texture->name, texture);
    }
    // Each rim model is built the first time it is put on.
    for (int i = 0; i < kRimModels; ++i)
        Templates::Register("Rims/Rims " + std::to_string(i + 1), [i](GameObject& root) {
            static std::shared_ptr<Mesh> meshes[kRimModels];
            if (!meshes[i]) meshes[i] = RimMesh(i);
            AddMesh(root, meshes[i], Mat("Rim", {0.75f, 0.75f, 0.78f, 1}));
        });
    // Beside each rim template its picture for the garage's button, painted once when first
    // shown.
    for (int i = 0; i < kRimModels; ++i) {
        auto picture = Texture::Deferred(96, 96, [i] { return RimPicture(i, 96); });
        picture->name = "Rims " + std::to_string(i + 1);
        picture->mipmaps = false;
        Resources::Add<Texture>("Rims/" + picture->name, picture);
    }
}

void AddVehicleCustomization(GameObject& root, const VehicleModelParts& p,
                             const VehicleDimensions& d, int vehicleId) {
    // Comes first: it moves the model's own kit parts under "Mods" while the body still wears its
    // original material, and the fields set below refer to those same parts.
    AddVariants(root, p, d);
    auto& mod = root.AddComponent<VehicleMod>();
    mod.VehicleID = vehicleId;
    auto* body = p.meshBody->GetComponent<Renderer>();
    auto* glass = p.meshGlass->GetComponent<Renderer>();
    mod.MeshBody = body;
    mod.MeshGlass = glass;
    // Only the parts the model really has get a renderer here; the others are null.
    mod.Bodykit_0 = p.bodykit ? p.bodykit->GetComponent<Renderer>() : nullptr;
    mod.SideSkirt_0 = p.sideSkirt ? p.sideSkirt->GetComponent<Renderer>() : nullptr;
    mod.RearBodykit_0 = p.rearBodykit ? p.rearBodykit->GetComponent<Renderer>() : nullptr;
    mod.materialBody = body->SharedMaterial();
    mod.materialGlass = glass->SharedMaterial();
    // Remembers the texture the template came with, read before any livery is put on.
    mod.Livery = mod.materialBody->mainTexture;
    AddPlateLabels(root, p, d, mod);

    // The four rims, in wheel units so every rim model fits; the template keeps its own
    // look (the last model) until a rim model is chosen.
    static const char* const names[4] = {"RimsFL", "RimsFR", "RimsRL", "RimsRR"};
    Ref<GameObject>* slots[4] = {&mod.RimsFL, &mod.RimsFR, &mod.RimsRL, &mod.RimsRR};
    // Built once and shared by the wheels of every template.
    static const std::shared_ptr<Mesh> ownRim = RimMesh(kRimModels - 1);
    for (int i = 0; i < 4; ++i) {
        GameObject* wheel = p.wheels[i];
        // A missing wheel or rim is skipped and leaves its slot empty. The lookup needs the name
        // "Rim", so it must happen before the renaming below.
        Transform* rimT = wheel ? wheel->transform().Find("Rim") : nullptr;
        if (!rimT) continue;
        GameObject& rim = rimT->gameObject();
        rim.name = names[i];
        // Even indexes are the left wheels, so the rim moves outwards to -x there and to +x on the
        // right.
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        rim.transform().SetLocalPosition({side * d.wheelRadius * 0.31f, 0, 0});
        // Rim meshes are in wheel units, so the scale alone fits them: a lip of 0.60 on a wheel of
        // radius 0.5 becomes 0.30.
        rim.transform().SetLocalScale(Vec3(d.wheelRadius));
        rim.GetComponent<MeshFilter>()->sharedMesh = ownRim;
        *slots[i] = &rim;
    }

    // Both need the finished model, and the exhaust also needs the mod, whose smoke and flame
    // fields it fills.
    AddMud(root, p);
    AddExhaust(root, d, mod);

    auto& stance = root.AddComponent<VehicleSuspension>();
    stance.VehicleID = vehicleId;
    stance.Generate();
    stance.LampFront = p.headLamps;
    stance.LampRear = p.tailLamps;

    // Livery sharing: the owner's copy streams its livery, the others' copies receive it.
    root.AddComponent<SendManager>();
    root.AddComponent<LiveryDecoder>();
    root.AddComponent<LiveryEncoder>();
}

}  // namespace kemudi::content
