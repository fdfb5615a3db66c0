#include "content/assembly/VehicleTemplates.h"

#include "content/characters/DriverRig.h"
#include "content/customization/CustomizationContent.h"
#include "content/equipment/EquipmentContent.h"
#include "content/generate/Sounds.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/vehicles/VehicleModel.h"
#include "content/vehicles/WheelVisual.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Templates.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/driving/EngineSound.h"
#include "game/driving/VehicleAudio.h"
#include "game/driving/VehicleCrash.h"
#include "game/driving/VehicleInput.h"
#include "game/play/VehicleManager.h"
#include "game/cameras/VehicleView.h"
#include "game/cameras/CamInvert.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "game/equipment/VehicleDoors.h"
#include "game/equipment/VehicleWiper.h"
#include "game/equipment/WiperMotion.h"
#include "game/cab/Dashboard.h"
#include "game/cab/WindscreenRain.h"
#include "content/online/OnlineScreens.h"
#include "content/routes/RouteContent.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::content {

namespace {

struct VehicleKind {
    std::string templateName;
    VehicleSetup setup;
    VehicleDimensions look;
};

std::vector<VehicleKind> Kinds() {
    VehicleSetup van = VehicleSetup::Van();
    VehicleSetup city = VehicleSetup::Bus();
    city.name = "BusKota";
    VehicleSetup coach = VehicleSetup::Bus();
    coach.name = "BusAntarKota";
    coach.mass = 14000.0f;
    coach.centerOfMassHeight = 1.5f;  // a high-floor coach with its luggage under the floor
    coach.bodySize = {2.5f, 3.2f, 12.5f};
    coach.rearAxles = 2;
    coach.topSpeed = 29.0f;

    auto look = [](const VehicleSetup& s, Color body, Color stripe, int pattern, bool doubleDoor) {
        VehicleDimensions d;
        d.name = s.name;
        d.length = s.bodySize.z;
        d.width = s.bodySize.x;
        d.floor = s.groundClearance;
        d.height = s.groundClearance + s.bodySize.y;
        d.wheelbase = s.wheelbase;
        d.track = s.track;
        d.wheelRadius = s.wheelRadius;
        d.frontOverhang = s.bodySize.z * 0.5f - (s.frontOffset + s.wheelbase * 0.5f);
        d.bodyColor = body;
        d.stripeColor = stripe;
        d.liveryPattern = pattern;
        d.doubleDoor = doubleDoor;
        d.beltLine = doubleDoor ? 0.42f : 0.5f;
        d.rearAxles = s.rearAxles;
        d.rearAxleSpacing = s.rearAxleSpacing;
        d.plate = s.name == "Van" ? "B 2024 KMD" : s.name == "BusKota" ? "B 7011 TK" : "B 7702 AN";
        return d;
    };
    return {
        {"Vehicles/Van", van,
         look(van, {0.95f, 0.95f, 0.93f, 1}, {0.85f, 0.15f, 0.12f, 1}, 0, false)},
        {"Vehicles/BusKota", city,
         look(city, {0.12f, 0.45f, 0.78f, 1}, {0.98f, 0.8f, 0.1f, 1}, 1, true)},
        {"Vehicles/BusAntarKota", coach,
         look(coach, {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.55f, 0.3f, 1}, 2, false)},
    };
}

void BuildVehicleTemplate(GameObject& root, const VehicleKind& kind) {
    root.tag = "Player";
    VehicleController& vc = BuildVehicle(root, kind.setup);
    VehicleModelParts parts = BuildVehicleModel(root, kind.look);

    // Visual wheels follow the first four wheel colliders (FL, FR, RL, RR).
    for (int i = 0; i < 4 && i < static_cast<int>(vc.wheels.size()); ++i) {
        auto& follow = parts.wheels[i]->AddComponent<WheelVisual>();
        follow.collider = vc.wheels[i].collider;
    }
    // A second rear axle gets visual wheels like the first one's.
    for (size_t i = 4; i < vc.wheels.size(); ++i) {
        GameObject& like = *parts.wheels[2 + (i % 2)];
        auto& extra = Child(like.transform().Parent()->gameObject(), like.name + "2");
        for (auto* part : like.transform().Children()) {
            auto* filter = part->gameObject().GetComponent<MeshFilter>();
            auto* renderer = part->gameObject().GetComponent<MeshRenderer>();
            if (filter && renderer)
                AddMesh(Child(extra, part->gameObject().name), filter->sharedMesh,
                        renderer->SharedMaterial());
        }
        extra.AddComponent<WheelVisual>().collider = vc.wheels[i].collider;
    }

    root.AddComponent<VehicleInput>();

    // What the camera rig needs of this vehicle: eye point, the point the outside views
    // aim at, the wheel model, the driver model and the interior mirror.
    auto& view = root.AddComponent<VehicleView>();
    view.driverView = parts.driverEye;
    view.steeringWheel = parts.steeringWheel;
    view.centerView = &Child(root, "CenterView", {0, kind.look.height * 0.55f, 0});
    // The follow view's narrow lens needs room: far enough back to hold the whole
    // vehicle, low enough that the road ahead shows over the roof.
    view.viewDistance = kind.setup.bodySize.z * 2.0f + 6.0f;
    view.viewHeight = view.viewDistance * 0.17f;
    {
        // The interior mirror: a small screen showing what a camera behind it sees, mirrored.
        auto& spion = *parts.mirror;
        auto target = std::make_shared<RenderTexture>(256, 96);
        auto glassMat = std::make_shared<Material>("Unlit");
        glassMat->name = "Spion";
        glassMat->mainTexture = target;
        auto& screen = Child(spion, "Screen", {0, 0, 0}, {0, 180, 0});
        AddMesh(screen, Mesh::CreateQuad(0.42f, 0.15f), glassMat);
        auto& camObject = Child(spion, "MirrorCamera", {0, 0, -0.05f});
        auto& mirrorCam = camObject.AddComponent<Camera>();
        mirrorCam.targetTexture = target;
        mirrorCam.fieldOfView = 40.0f;
        mirrorCam.farClipPlane = 150.0f;
        camObject.AddComponent<CamInvert>().camera = &mirrorCam;
        spion.name = "Spion";
        view.Spion = &spion;
    }

    // Engine sound: a looping source on the "Audio" child, switched between the inside
    // and outside recordings with the camera.
    auto& audio = Child(root, "Audio", {0, 1.0f, kind.setup.bodySize.z * 0.3f});
    auto& engine = Child(audio, "Engine");
    auto& source = engine.AddComponent<AudioSource>();
    source.clip = EngineClip(false);
    source.loop = true;
    source.volume = 0.5f;
    auto& sound = engine.AddComponent<EngineSound>();
    sound.audioClipInt = EngineClip(true);
    sound.audioClipExt = EngineClip(false);
    auto& va = root.AddComponent<VehicleAudio>();
    va.engine.audioSource = &source;
    auto& crashObject = Child(audio, "Crash");
    auto& crashSource = crashObject.AddComponent<AudioSource>();
    crashSource.clip = CrashClip();
    crashSource.playOnAwake = false;
    root.AddComponent<VehicleCrash>().crashSound = &crashSource;

    auto& online = Child(root, "Online");
    auto& netView = root.AddComponent<net::NetworkView>();
    auto& stream = root.AddComponent<VehicleNetwork>();
    stream.networkView = &netView;
    auto& manager = root.AddComponent<VehicleManager>();
    manager.Audio = &audio;
    manager.Online = &online;

    auto& doors = root.AddComponent<VehicleDoors>();
    doors.Generate();
    if (parts.doorDouble[0]) {
        doors.PintuDouble1 = parts.doorDouble[0];
        doors.PintuDouble2 = parts.doorDouble[1];
    }
    auto& wiper = root.AddComponent<VehicleWiper>();
    wiper.Generate();
    root.AddComponent<WiperMotion>().wiper = &wiper;
    AddVehicleCustomization(root, parts, kind.look, VehicleIdOf(kind.templateName));
    AddDriver(root, parts, kind.look);
    BuildVehicleEquipment(root, kind.look);
    {
        // The instruments in the cab, reading the vehicle they sit in.
        auto& dash = root.AddComponent<Dashboard>();
        dash.vehicle = &vc;
        dash.maxSpeedKmh = parts.dialMaxKmh;
        dash.needleSpeed = parts.needleSpeed;
        dash.needleRpm = parts.needleRpm;
        dash.telltaleLeft = parts.telltales[0];
        dash.telltaleRight = parts.telltales[1];
        dash.telltaleHazard = parts.telltales[2];
        dash.telltaleHighBeam = parts.telltales[3];
        dash.telltaleHandbrake = parts.telltales[4];
        dash.telltaleLamps = parts.telltales[5];
        auto& rain = root.AddComponent<WindscreenRain>();
        rain.drops = parts.windscreenRain->GetComponent<MeshRenderer>();
    }
    BuildOnlineVehicleParts(root, online, stream, kind.look.height);
    AddDestinationSign(root, *parts.body, kind.look.width, kind.look.height,
                       kind.look.length * 0.5f);
}

}  // namespace

const std::vector<std::string>& VehicleTemplateNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& k : Kinds()) n.push_back(k.templateName);
        return n;
    }();
    return names;
}

int VehicleIdOf(const std::string& templateName) {
    const auto& names = VehicleTemplateNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == templateName) return static_cast<int>(i);
    return 0;
}

void RegisterVehicleTemplates() {
    for (const VehicleKind& kind : Kinds())
        Templates::Register(kind.templateName,
                            [kind](GameObject& root) { BuildVehicleTemplate(root, kind); });
}

}  // namespace kemudi::content
