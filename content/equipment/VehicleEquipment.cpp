// What every drivable vehicle carries for its equipment: lamp glass on the lamp layer
// with emissive materials, the head-lamp flare, the lamp sounds, the horns, and the
// animation of the strobe and matrix lamp variants.
#include "content/equipment/EquipmentContent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/generate/Sounds.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/vehicles/VehicleModel.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/equipment/FrameAnimatedLamp.h"
#include "game/equipment/MatrixLightController.h"
#include "game/equipment/SignalStrips.h"
#include "game/equipment/TeloletManager.h"
#include "game/equipment/VehicleLamp.h"
#include "game/equipment/VehicleWiper.h"

namespace kemudi::content {

namespace {

// Lamp glass: dim when dark, glowing in its own colour when "_EMISSION" is on.
std::shared_ptr<Material> Glass(const std::string& name, const Color& dark, const Color& lit) {
    auto m = Mat(name, dark);
    m->SetColor("_EmissionColor", lit);
    m->SetFloat("_Smoothness", 0.9f);
    return m;
}

// One renderer for both sides of a lamp, mirrored across the vehicle's centre line.
GameObject& LampPair(GameObject& parent, const char* name, float x, float y, float z,
                     const Vec3& size, std::shared_ptr<Material> mat) {
    MeshBuilder mb;
    for (float s : {-1.0f, 1.0f}) mb.Box({s * x, y, z}, size);
    auto& go = Child(parent, name);
    AddMesh(go, mb.Build(name), std::move(mat));
    return go;
}

// A soft pool of light on the road ahead: brightest near the lamps, fading outward.
std::shared_ptr<Texture> BeamTexture() {
    static const auto tex = [] {
        constexpr int w = 32, h = 64;
        auto t = std::make_shared<Texture>(w, h, Color{1, 1, 1, 0});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h;
                const float across = std::max(0.0f, 1 - u * u / (0.25f + 0.75f * v));
                const float along = (1 - v) * std::min(1.0f, v * 8);
                t->SetPixel(x, y, {1, 0.97f, 0.85f, 0.55f * across * along});
            }
        t->name = "Lamp Beam";
        t->wrapMode = WrapMode::Clamp;
        return t;
    }();
    return tex;
}

// The running signals: an amber strip beside each side's rear and front signal glass,
// filling from the inside out while that side signals (SignalStrips shows it).
template <class Lamp>
GameObject& SignalStrip(GameObject& lamps, const char* name, float s, const VehicleDimensions& d,
                        float front, float rear) {
    const float outer = s * (d.width * 0.5f - 0.05f), inner = s * (d.width * 0.5f - 0.45f);
    const float l = std::min(outer, inner), r = std::max(outer, inner);
    // Seen from behind, u runs along +x; seen from the front, along -x. u = 0 is inside.
    const bool flipRear = s < 0;
    auto uvMin = [](bool flip) { return flip ? Vec2{1, 0} : Vec2{0, 0}; };
    auto uvMax = [](bool flip) { return flip ? Vec2{0, 1} : Vec2{1, 1}; };
    MeshBuilder mb;
    const float zr = rear + 0.03f, yr0 = d.floor + 0.78f, yr1 = yr0 + 0.07f;
    mb.Quad({l, yr0, zr}, {l, yr1, zr}, {r, yr1, zr}, {r, yr0, zr}, uvMin(flipRear),
            uvMax(flipRear));
    const float zf = front - 0.03f, yf0 = d.floor + 0.58f, yf1 = yf0 + 0.06f;
    mb.Quad({r, yf0, zf}, {r, yf1, zf}, {l, yf1, zf}, {l, yf0, zf}, uvMin(!flipRear),
            uvMax(!flipRear));
    auto& go = Child(lamps, name);
    AddMesh(go, mb.Build(name),
            Mat("Lamp Signal Strip", {1.0f, 0.62f, 0.05f, 1}, nullptr, "Unlit"));
    go.AddComponent<Lamp>();
    go.layer = VehicleLamp::kLampLayer;
    go.SetActive(false);
    return go;
}

void BuildLamps(GameObject& root, const VehicleDimensions& d) {
    auto& lamps = Child(root, "Lamps");
    const float front = d.length * 0.5f + 0.04f, rear = -d.length * 0.5f - 0.04f;
    LampPair(lamps, "HeadLamp", d.width * 0.5f - 0.3f, d.floor + 0.45f, front, {0.38f, 0.2f, 0.04f},
             Glass("Lamp Head", {0.78f, 0.78f, 0.74f, 1}, {1.0f, 0.98f, 0.9f, 1}));
    LampPair(lamps, "RearLamp", d.width * 0.5f - 0.2f, d.floor + 0.62f, rear, {0.26f, 0.22f, 0.04f},
             Glass("Lamp Rear", {0.35f, 0.04f, 0.04f, 1}, {1.0f, 0.08f, 0.05f, 1}));
    LampPair(lamps, "ReverseLamp", d.width * 0.5f - 0.2f, d.floor + 0.4f, rear,
             {0.26f, 0.12f, 0.04f},
             Glass("Lamp Reverse", {0.55f, 0.55f, 0.55f, 1}, {1.0f, 1.0f, 1.0f, 1}));
    const Vec3 signal{0.14f, 0.14f, 0.2f};
    auto amber = Glass("Lamp Signal", {0.45f, 0.26f, 0.02f, 1}, {1.0f, 0.62f, 0.05f, 1});
    // Each side's signal shows at the front corner and the rear corner.
    for (auto [name, s] :
         {std::pair{"TurnSignalLeft", -1.0f}, std::pair{"TurnSignalRight", 1.0f}}) {
        MeshBuilder mb;
        const float x = s * (d.width * 0.5f - 0.02f);
        mb.Box({x, d.floor + 0.45f, front - 0.1f}, signal);
        mb.Box({x, d.floor + 0.62f, rear + 0.1f}, signal);
        AddMesh(Child(lamps, name), mb.Build(name), amber);
    }
    auto& stripLeft = SignalStrip<RetingKiri>(lamps, "RetingKiri", -1.0f, d, front, rear);
    auto& stripRight = SignalStrip<RetingKanan>(lamps, "RetingKanan", 1.0f, d, front, rear);

    // The flare: the light the head lamps throw on the road, shown while they are on.
    auto& flare = Child(root, "LampFlare");
    MeshBuilder beam;
    const float z0 = d.length * 0.5f, z1 = z0 + 14.0f, hw = d.width * 0.5f + 1.6f, y = 0.03f;
    beam.Quad({-hw, y, z0}, {-hw, y, z1}, {hw, y, z1}, {hw, y, z0}, {0, 0}, {1, 1});
    auto beamMat = Mat("Lamp Beam", {1, 1, 1, 1}, BeamTexture(), "Unlit/Transparent");
    AddMesh(flare, beam.Build("Lamp Beam"), beamMat).shadowCastingMode = ShadowCastingMode::Off;
    flare.SetActive(false);
    // The high beam: a longer, wider throw, shown while the high-beam button is held.
    auto& high = Child(root, "LampuJauh");
    MeshBuilder far;
    const float z2 = z0 + 32.0f, hw2 = hw + 1.4f;
    far.Quad({-hw2, y + 0.005f, z0}, {-hw2, y + 0.005f, z2}, {hw2, y + 0.005f, z2},
             {hw2, y + 0.005f, z0}, {0, 0}, {1, 1});
    AddMesh(high, far.Build("High Beam"), beamMat).shadowCastingMode = ShadowCastingMode::Off;
    high.SetActive(false);

    auto& sound = Child(root, "LampSound", {0, 1.0f, 0});
    auto& source = sound.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.minDistance = 6.0f;

    auto& lamp = root.AddComponent<VehicleLamp>();
    lamp.Generate();
    lamp.audioSource = &source;
    lamp.hornClip = BellClip();
    lamp.brakeClip = BrakeClip();
    lamp.signalClip = TickClip();
    lamp.reverseClip = BeepClip();
    lamp.LampFlare = &flare;

    auto& strips = root.AddComponent<SignalStrips>();
    strips.vehicleLamp = &lamp;
    strips.RetingKiri = &stripLeft;
    strips.RetingKanan = &stripRight;
}

// The horns sound from the front of the vehicle, on a source of their own so a horn
// never cuts off the beeper or a signal's tick.
void BuildHorns(GameObject& root, const VehicleDimensions& d) {
    auto& go = Child(root, "HornSound", {0, 1.0f, d.length * 0.45f});
    auto& source = go.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.minDistance = 10.0f;
    auto& horns = root.AddComponent<TeloletManager>();
    horns.audioSource = &source;
    // The plain horn, lower on the bigger vehicles.
    auto& plain = Child(root, "Klakson", {0, 0.8f, d.length * 0.48f});
    auto& klakson = plain.AddComponent<AudioSource>();
    klakson.clip = HornClip(d.length > 8.0f ? 311.0f : 392.0f);
    klakson.loop = true;
    klakson.playOnAwake = false;
    klakson.spatialBlend = 1.0f;
    klakson.minDistance = 10.0f;
    horns.klakson = &klakson;
}

// The wipers: a pivot at the foot of the windscreen with two arms, and the wiper's
// sound, hidden until the wipers run. VehicleWiper takes them by name.
void BuildWipers(GameObject& root, const VehicleDimensions& d) {
    auto& wiper = Child(root, "Wiper", {0, 1.0f, d.length * 0.5f});
    auto arm = Mat("Wiper", {0.05f, 0.05f, 0.05f, 1});
    const float belt = d.floor + (d.height - d.floor) * d.beltLine;
    for (auto [name, s] : {std::pair{"wiper-kiri", -1.0f}, std::pair{"wiper-kanan", 1.0f}}) {
        auto& pivot = Child(wiper, name, {s * d.width * 0.22f, belt - 1.0f + 0.04f, 0.03f});
        Box(pivot, "Arm", {d.width * 0.36f, 0.03f, 0.03f}, {-s * d.width * 0.16f, 0.02f, 0}, arm);
    }
    auto& sound = Child(wiper, "wiper_Suara");
    auto& source = sound.AddComponent<AudioSource>();
    source.clip = WiperClip();
    source.loop = true;
    source.spatialBlend = 1.0f;
    sound.SetActive(false);
    if (auto* vw = root.GetComponent<VehicleWiper>()) vw->Generate();
}

// Each lamp cell of a strobe variant ("Strobo1_0" ... under "Mods") flashes while the
// variant is shown: police red and blue on the first roof set, changing colours on the
// second, amber flashes on the third, and two rear styles.
template <class Lamp> void AnimateStrobes(Transform& mods, const std::string& key) {
    for (Transform* variant : mods.Children()) {
        const std::string& name = variant->gameObject().name;
        if (name.rfind(key + "_", 0) != 0) continue;
        for (Transform* cell : variant->Children())
            if (cell->gameObject().name != "Dasar" && cell->gameObject().GetComponent<Renderer>()) {
                cell->gameObject().AddComponent<Lamp>();
                cell->gameObject().layer = VehicleLamp::kLampLayer;
            }
    }
}

void AnimateLampVariants(GameObject& root) {
    Transform* mods = root.transform().Find("Mods");
    if (!mods) return;
    AnimateStrobes<StroboPolisi>(*mods, "Strobo1");
    AnimateStrobes<StroboAtas>(*mods, "Strobo2");
    AnimateStrobes<StroboDepan>(*mods, "Strobo3");
    AnimateStrobes<StroboBelakang>(*mods, "StroboBelakang1");
    AnimateStrobes<StroboRotator>(*mods, "StroboBelakang2");
    // The matrix lamp's cells, left to right, are the chaser's lights.
    for (Transform* variant : mods->Children()) {
        if (variant->gameObject().name.rfind("MatrixLamp_", 0) != 0) continue;
        auto& chaser = variant->gameObject().AddComponent<MatrixLightController>();
        for (Transform* cell : variant->Children())
            if (auto* r = cell->gameObject().GetComponent<Renderer>()) {
                chaser.lights.emplace_back(r);
                cell->gameObject().layer = VehicleLamp::kLampLayer;
            }
    }
}

// Frames: small pictures the lamp's colour is multiplied with, so white is the lamp
// at full and black is off.
std::shared_ptr<Texture> Frame(const std::string& name, int w, int h, auto&& shade) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = std::clamp(shade((x + 0.5f) / w, (y + 0.5f) / h), 0.0f, 1.0f);
            t->SetPixel(x, y, {v, v, v, 1});
        }
    t->name = name;
    return t;
}

void RegisterLampFrames() {
    // The running signal: a bar that fills from the inside out, then a dark beat.
    for (int f = 0; f < 5; ++f)
        Resources::Add<Texture>("Kanan/" + std::to_string(f + 1),
                                Frame("Kanan " + std::to_string(f + 1), 16, 4, [f](float u, float) {
                                    return f < 4 && u < (f + 1) / 4.0f ? 1.0f : 0.05f;
                                }));
    // Roof strobes: a double flash, then a rest.
    const float atas[8] = {1, 0.08f, 1, 0.08f, 0.08f, 0.08f, 0.08f, 0.08f};
    for (int f = 0; f < 8; ++f)
        Resources::Add<Texture>("Strobo/StroboAtas/" + std::to_string(f + 1),
                                Frame("StroboAtas " + std::to_string(f + 1), 4, 4,
                                      [&](float, float) { return atas[f]; }));
    // Rear strobes: a light sweeping across the lamp, as if it turned.
    for (int f = 0; f < 6; ++f)
        Resources::Add<Texture>(
            "Strobo/StroboBelakang/" + std::to_string(f + 1),
            Frame("StroboBelakang " + std::to_string(f + 1), 12, 4, [f](float u, float) {
                const float d = std::fabs(u - f / 5.0f);
                return 0.08f + 0.92f * std::max(0.0f, 1 - d * 4);
            }));
    // Front flashers: long on, short off.
    for (int f = 0; f < 4; ++f)
        Resources::Add<Texture>("Strobo/StroboDepan/" + std::to_string(f + 1),
                                Frame("StroboDepan " + std::to_string(f + 1), 4, 4,
                                      [f](float, float) { return f < 3 ? 1.0f : 0.08f; }));
}

}  // namespace

void RegisterEquipmentContent() {
    RegisterHornClips();
    RegisterLampFrames();
}

void BuildVehicleEquipment(GameObject& root, const VehicleDimensions& d) {
    BuildLamps(root, d);
    BuildHorns(root, d);
    BuildWipers(root, d);
    AnimateLampVariants(root);
}

}  // namespace kemudi::content
