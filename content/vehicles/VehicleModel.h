#pragma once
// The visual model of a drivable vehicle, built from its dimensions: a body whose
// sides carry the livery (UVs run along the length and up the height), glass, body-kit
// parts, wheels, doors on hinges, the cabin (dashboard, steering wheel, driver's seat
// and eye point, mirror) and lamps.
#include <string>

#include "engine/math/Math.h"

namespace kemudi {
class GameObject;
class Material;
}  // namespace kemudi

namespace kemudi::content {

struct VehicleDimensions {
    std::string name;
    float length = 5.0f, width = 1.9f, height = 2.0f;
    float floor = 0.45f;  // underside of the body above the ground
    float wheelbase = 3.0f;
    float track = 1.65f;  // between left and right wheel centres
    float wheelRadius = 0.35f;
    float frontOverhang = 1.0f;     // front of the body ahead of the front axle
    float beltLine = 0.55f;         // where the windows start, as a share of the body height
    bool doubleDoor = false;        // a bus's two-leaf passenger door
    int rearAxles = 1;              // 2 for a six-wheeled bus
    float rearAxleSpacing = 1.35f;  // the second rear axle behind the first
    std::string plate;              // number plate text (capitals, digits, space)
    Color bodyColor{0.92f, 0.92f, 0.9f, 1};
    Color stripeColor{0.1f, 0.35f, 0.75f, 1};
    int liveryPattern = 0;
};

struct VehicleModelParts {
    GameObject* body = nullptr;           // "Model": parent of every visual
    GameObject* meshBody = nullptr;       // "MeshBody"
    GameObject* meshGlass = nullptr;      // "MeshGlass"
    GameObject* bodykit = nullptr;        // "Bodykit_0"
    GameObject* sideSkirt = nullptr;      // "SideSkirt_0"
    GameObject* rearBodykit = nullptr;    // "RearBodykit_0"
    GameObject* wheels[4] = {};           // visual wheels FL, FR, RL, RR ("WheelFL" ...)
    GameObject* doorLeft = nullptr;       // "Pintu_Kiri"
    GameObject* doorRight = nullptr;      // "Pintu_Kanan"
    GameObject* doorDouble[2] = {};       // "Pintu_Double1", "Pintu_Double2" on a bus
    GameObject* engineCover = nullptr;    // "Pintu_Mesin"
    GameObject* luggageDoor = nullptr;    // "Pintu_Bagasi"
    GameObject* steeringWheel = nullptr;  // "Steer"
    GameObject* driverEye = nullptr;      // "DriverCam": the driver camera's point
    GameObject* driverSeat = nullptr;     // "DriverSeat"
    GameObject* mirror = nullptr;         // "Mirror": the rear-view mirror camera's point
    GameObject* headLamps = nullptr;      // "LampuDepan"
    GameObject* tailLamps = nullptr;      // "LampuBelakang"
    Vec3 wheelPositions[4];               // local centres, FL, FR, RL, RR
    // The instrument pod: needles turned about their local z, and the telltales (shown
    // while lit): left, right, hazard, high beam, handbrake, lamps.
    GameObject* needleSpeed = nullptr;
    GameObject* needleRpm = nullptr;
    GameObject* telltales[6] = {};
    float dialMaxKmh = 120.0f;
    GameObject* windscreenRain = nullptr;  // drops on the inside of the windscreen's view
};

// Builds the model under `root` (the template's root, +z forward, ground at y 0).
VehicleModelParts BuildVehicleModel(GameObject& root, const VehicleDimensions& d);

}  // namespace kemudi::content
