#pragma once
// Ready-made vehicles: the measurements and tuning of a city bus and a van, and a builder
// that puts a Rigidbody, a box body, wheel colliders and a tuned VehicleController on an
// object. The object's origin is the ground point under the middle of the vehicle.
#include <string>

#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class VehicleController;

struct VehicleSetup {
    std::string name;
    float mass = 12000.0f;             // kg
    Vec3 bodySize{2.5f, 2.9f, 12.0f};  // the collision box
    float groundClearance = 0.45f;     // bottom of the box above the ground at rest
    float wheelbase = 6.0f;            // front axle to (first) rear axle
    float frontOffset = 0.0f;          // z of the wheelbase's middle
    float track = 2.1f;                // between left and right wheel centres
    int rearAxles = 1;                 // 2 for a six-wheeled bus
    float rearAxleSpacing = 1.35f;
    float wheelRadius = 0.5f;
    float wheelMass = 60.0f;
    float suspensionDistance = 0.3f;
    // Measured figures: a loaded 12 m city bus carries its mass about 1.3 m up, a panel van
    // about 0.85 m. With the tyres' side force acting at the road (roll influence 1) a bus,
    // whose track is 2.1 m, tips in a hard turn well before its tyres let go.
    float centerOfMassHeight = 1.3f;  // above the ground
    float rollInfluence = 1.0f;       // 1: the side force rolls the body as a real tyre's does
    float bodyBounce = 0.2f;          // of the impact speed a crash gives back
    float tyreGrip = 0.8f;            // friction of the tyres: a heavy vehicle's are harder

    float maxSteerAngle = 38.0f;
    float steerAtTopSpeed = 0.3f;
    float maxDriveForce = 20000.0f;
    float enginePower = 250000.0f;
    float topSpeed = 27.0f;
    float reverseSpeed = 6.0f;
    float reverseDriveForce = 14000.0f;
    float brakeDeceleration = 6.9f;  // m/s^2 at full brake, shared by all wheels
    float dragArea = 5.0f;

    static VehicleSetup Bus();
    static VehicleSetup Van();
};

// Adds the physics of a vehicle to root. Wheel objects are named WheelFL_Colliders,
// WheelFR_Colliders, WheelRL_Colliders, WheelRR_Colliders (then WheelRL2_, WheelRR2_);
// the body box sits on a child named "Body". Front wheels steer, rear wheels drive and
// take the handbrake.
VehicleController& BuildVehicle(GameObject& root, const VehicleSetup& setup);

}  // namespace kemudi
