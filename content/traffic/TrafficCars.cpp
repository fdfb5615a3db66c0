// The traffic car templates ("Traffic/Sedan", "Traffic/Minibus", "Traffic/Truck") and the
// "LiveryBus" textures they pick their liveries from.
#include <map>
#include <string>

#include "content/generate/Sounds.h"
#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/traffic/TrafficLayout.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarMove.h"
#include "game/traffic/CarSensor.h"
#include "game/traffic/CarWheels.h"
#include "game/traffic/LiveryRandom.h"
#include "game/traffic/MoverCar.h"
#include "game/traffic/hornSensor.h"

namespace kemudi::content {

namespace {

struct TrafficCarKind {
    std::string name;
    CarType type;
    float length, width, height, floor;  // body; floor: underside above the ground
    float cabinLength;                   // glass cabin on top, from the front (sedan, minibus)
    float cabinHeight;
    float wheelbase, track, wheelRadius;
    float startSpeed;
    float torque;
    float hornHz;
    Color color, stripe;
};

const TrafficCarKind kKinds[] = {
    {"Sedan",
     CarType::Car,
     4.4f,
     1.75f,
     0.85f,
     0.3f,
     2.2f,
     0.5f,
     2.65f,
     1.5f,
     0.32f,
     15.0f,
     4000.0f,
     440.0f,
     {0.8f, 0.1f, 0.1f, 1},
     {0.95f, 0.95f, 0.95f, 1}},
    {"Minibus",
     CarType::Bus,
     5.2f,
     1.9f,
     1.35f,
     0.38f,
     4.0f,
     0.6f,
     3.0f,
     1.65f,
     0.36f,
     13.0f,
     5000.0f,
     392.0f,
     {0.95f, 0.85f, 0.2f, 1},
     {0.1f, 0.35f, 0.75f, 1}},
    {"Truck",
     CarType::Truck,
     7.0f,
     2.3f,
     2.3f,
     0.6f,
     0.0f,
     0.0f,
     4.2f,
     1.9f,
     0.45f,
     11.0f,
     8000.0f,
     311.0f,
     {0.2f, 0.45f, 0.3f, 1},
     {0.9f, 0.9f, 0.85f, 1}},
};

// Travel of the wheel colliders set by CarWheels::Configure, resting at half of it.
constexpr float kRestDrop = 0.28f * 0.5f;
constexpr int kTrafficLayer = 6;
constexpr int kHornLayers = (1 << 0) | (1 << kTrafficLayer);  // the player's and other cars

// A car's meshes are the same for every car of its kind: made with the first, then shared.
std::shared_ptr<Mesh> Shared(const std::string& name, auto&& build) {
    static std::map<std::string, std::shared_ptr<Mesh>> meshes;
    auto& mesh = meshes[name];
    if (!mesh) {
        MeshBuilder mb;
        build(mb);
        mesh = mb.Build(name);
    }
    return mesh;
}

void BuildTrafficCar(GameObject& root, const TrafficCarKind& s) {
    auto livery = Mat("Traffic " + s.name + " Livery", {1, 1, 1, 1},
                      LiveryTexture("Traffic " + s.name, s.color, s.stripe, 0));
    auto glass = Mat("Traffic Glass", {0.12f, 0.16f, 0.2f, 0.75f}, nullptr, "Transparent");
    auto tyre = Mat("Traffic Tyre", {0.07f, 0.07f, 0.07f, 1});
    auto trim = Mat("Traffic Trim", {0.12f, 0.12f, 0.13f, 1});

    // Body: the lower shell wears the livery; sedan and minibus have a glass cabin on top,
    // the truck a dark cab ahead of its livery box.
    auto& body = Child(root, "Body");
    AddMesh(Child(body, "MeshBody"),
            Shared("Traffic " + s.name + " Body",
                   [&](MeshBuilder& mb) {
                       mb.Box({0, s.floor + s.height * 0.5f, 0}, {s.width, s.height, s.length});
                   }),
            livery)
        .gameObject()
        .AddComponent<LiveryRandom>();
    if (s.cabinLength > 0) {
        const float z = s.length * 0.5f - 0.6f - s.cabinLength * 0.5f;
        AddMesh(Child(body, "MeshGlass"),
                Shared("Traffic " + s.name + " Glass",
                       [&](MeshBuilder& mb) {
                           mb.Box({0, s.floor + s.height + s.cabinHeight * 0.5f, z},
                                  {s.width - 0.12f, s.cabinHeight, s.cabinLength});
                       }),
                glass);
    } else {
        AddMesh(
            Child(body, "MeshCab"),
            Shared("Traffic " + s.name + " Cab",
                   [&](MeshBuilder& mb) {
                       mb.Box({0, s.floor + 1.0f, s.length * 0.5f + 0.8f}, {s.width, 1.9f, 1.6f});
                   }),
            trim);
    }
    const float front = s.length * 0.5f + (s.cabinLength > 0 ? 0.0f : 1.6f);
    const float bodyTop = s.floor + s.height + s.cabinHeight;

    // One collider on the root, so the sensors and triggers see the "Car" tag.
    auto& collider = root.AddComponent<BoxCollider>();
    const float zMid = (front - s.length * 0.5f) * 0.5f;
    collider.size = {s.width, bodyTop - s.floor, front + s.length * 0.5f};
    collider.center = {0, (s.floor + bodyTop) * 0.5f, zMid};

    // Visual wheels; the wheel colliders come from Configure at their positions, resting
    // with the body's origin on the ground.
    auto& wheels = Child(root, "Wheels");
    const float colliderRadius = s.wheelRadius * 0.92f;
    const float y = colliderRadius + kRestDrop;
    const float zf = s.wheelbase * 0.5f + (front - s.length * 0.5f) * 0.5f, zr = zf - s.wheelbase;
    const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
    const Vec3 at[4] = {{s.track * 0.5f, y, zf},
                        {-s.track * 0.5f, y, zf},
                        {s.track * 0.5f, y, zr},
                        {-s.track * 0.5f, y, zr}};
    const auto tyreMesh = Shared("Traffic Tyre " + s.name, [&](MeshBuilder& mb) {
        mb.Wheel(Vec3(0.0f), s.wheelRadius, s.wheelRadius * 0.6f);
    });
    for (int i = 0; i < 4; ++i)
        AddMesh(Child(Child(wheels, names[i], at[i]), "Tyre"), tyreMesh, tyre);

    auto& cw = root.AddComponent<CarWheels>();
    cw.m_CarType = s.type;
    cw.Configure();
    SetLayerRecursive(root, kTrafficLayer);

    auto& move = *root.GetComponent<CarMove>();
    move.m_FullTorqueOverAllWheels = s.torque;
    root.AddComponent<MoverCar>();
    root.AddComponent<CarAIController>().startSpeed = s.startSpeed;

    // The sensor looks ahead from just in front of the bumper, at the height of other
    // cars' bodies; the horn looks from the same point, so it shares the sensor's ray.
    const Vec3 lookout{0, s.floor + 0.5f, front + 0.2f};
    auto& sensor = Child(root, "Sensor", lookout);
    sensor.AddComponent<CarSensor>();
    auto& hornObject = Child(root, "Horn", lookout);
    auto& source = hornObject.AddComponent<AudioSource>();
    source.clip = HornClip(s.hornHz);
    source.playOnAwake = false;
    auto& horn = hornObject.AddComponent<hornSensor>();
    horn.raycastPoint = &hornObject;
    horn.layerMask = kHornLayers;
    horn.horn = &source;
}

}  // namespace

void RegisterTrafficCarTemplates() {
    for (const auto& car : kKinds)
        Templates::Register("Traffic/" + car.name,
                            [&car](GameObject& root) { BuildTrafficCar(root, car); });
}

void RegisterLiveryBusTextures() {
    struct L {
        const char* name;
        Color base, stripe;
        int pattern;
    };
    const L liveries[] = {
        {"Livery 1", {0.85f, 0.12f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}, 0},
        {"Livery 2", {0.1f, 0.3f, 0.75f, 1}, {0.95f, 0.8f, 0.15f, 1}, 1},
        {"Livery 3", {0.92f, 0.92f, 0.9f, 1}, {0.1f, 0.55f, 0.3f, 1}, 2},
        {"Livery 4", {0.15f, 0.15f, 0.17f, 1}, {0.9f, 0.4f, 0.1f, 1}, 0},
        {"Livery 5", {0.95f, 0.75f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}, 1},
        {"Livery 6", {0.35f, 0.65f, 0.85f, 1}, {1.0f, 1.0f, 1.0f, 1}, 2},
    };
    for (const auto& l : liveries)
        Resources::Add<Texture>(
            std::string("LiveryBus/") + l.name,
            LiveryTexture(std::string("LiveryBus ") + l.name, l.base, l.stripe, l.pattern));
}

void RegisterTrafficContent() {
    RegisterTrafficCarTemplates();
    RegisterLiveryBusTextures();
}

}  // namespace kemudi::content
