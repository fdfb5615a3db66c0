// What every drivable vehicle carries for its equipment: lamp glass on the lamp layer
// with emissive materials, the head-lamp flare, the lamp sounds.
#include "content/equipment/EquipmentContent.h"
#include "content/generate/Sounds.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/vehicles/VehicleModel.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/equipment/TeloletManager.h"
#include "game/equipment/VehicleLamp.h"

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
GameObject& LampPair(GameObject& parent, const char* name, float x, float y, float z, const Vec3& size,
                     std::shared_ptr<Material> mat) {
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

void BuildLamps(GameObject& root, const VehicleDimensions& d) {
    auto& lamps = Child(root, "Lamps");
    const float front = d.length * 0.5f + 0.04f, rear = -d.length * 0.5f - 0.04f;
    LampPair(lamps, "HeadLamp", d.width * 0.5f - 0.3f, d.floor + 0.45f, front, {0.38f, 0.2f, 0.04f},
             Glass("Lamp Head", {0.78f, 0.78f, 0.74f, 1}, {1.0f, 0.98f, 0.9f, 1}));
    LampPair(lamps, "RearLamp", d.width * 0.5f - 0.2f, d.floor + 0.62f, rear, {0.26f, 0.22f, 0.04f},
             Glass("Lamp Rear", {0.35f, 0.04f, 0.04f, 1}, {1.0f, 0.08f, 0.05f, 1}));
    LampPair(lamps, "ReverseLamp", d.width * 0.5f - 0.2f, d.floor + 0.4f, rear, {0.26f, 0.12f, 0.04f},
             Glass("Lamp Reverse", {0.55f, 0.55f, 0.55f, 1}, {1.0f, 1.0f, 1.0f, 1}));
    const Vec3 signal{0.14f, 0.14f, 0.2f};
    auto amber = Glass("Lamp Signal", {0.45f, 0.26f, 0.02f, 1}, {1.0f, 0.62f, 0.05f, 1});
    // Each side's signal shows at the front corner and the rear corner.
    for (auto [name, s] : {std::pair{"TurnSignalLeft", -1.0f}, std::pair{"TurnSignalRight", 1.0f}}) {
        MeshBuilder mb;
        const float x = s * (d.width * 0.5f - 0.02f);
        mb.Box({x, d.floor + 0.45f, front - 0.1f}, signal);
        mb.Box({x, d.floor + 0.62f, rear + 0.1f}, signal);
        AddMesh(Child(lamps, name), mb.Build(name), amber);
    }

    // The flare: the light the head lamps throw on the road, shown while they are on.
    auto& flare = Child(root, "LampFlare");
    MeshBuilder beam;
    const float z0 = d.length * 0.5f, z1 = z0 + 14.0f, hw = d.width * 0.5f + 1.6f, y = 0.03f;
    beam.Quad({-hw, y, z0}, {-hw, y, z1}, {hw, y, z1}, {hw, y, z0}, {0, 0}, {1, 1});
    auto beamMat = Mat("Lamp Beam", {1, 1, 1, 1}, BeamTexture(), "Unlit/Transparent");
    AddMesh(flare, beam.Build("Lamp Beam"), beamMat).shadowCastingMode = ShadowCastingMode::Off;
    flare.SetActive(false);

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
}

// The horns sound from the front of the vehicle, on a source of their own so a horn
// never cuts off the beeper or a signal's tick.
void BuildHorns(GameObject& root, const VehicleDimensions& d) {
    auto& go = Child(root, "HornSound", {0, 1.0f, d.length * 0.45f});
    auto& source = go.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.minDistance = 10.0f;
    root.AddComponent<TeloletManager>().audioSource = &source;
}

}  // namespace

void RegisterEquipmentContent() { RegisterHornClips(); }

void BuildVehicleEquipment(GameObject& root, const VehicleDimensions& d) {
    BuildLamps(root, d);
    BuildHorns(root, d);
}

}  // namespace kemudi::content
