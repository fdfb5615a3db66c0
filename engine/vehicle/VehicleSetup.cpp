#include "engine/vehicle/VehicleSetup.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/vehicle/VehicleController.h"

namespace kemudi {

VehicleSetup VehicleSetup::Bus() {
    VehicleSetup s;
    s.name = "Bus";
    return s;
}

VehicleSetup VehicleSetup::Van() {
    VehicleSetup s;
    s.name = "Van";
    s.mass = 2500.0f;
    s.bodySize = Vec3(1.9f, 1.95f, 5.0f);
    s.groundClearance = 0.3f;
    s.wheelbase = 3.1f;
    s.track = 1.65f;
    s.wheelRadius = 0.35f;
    s.wheelMass = 20.0f;
    s.suspensionDistance = 0.25f;
    // A panel van, half loaded. Its soft springs and short travel let the body roll
    // about a centre above the road, which lessens the tyres' overturning pull.
    s.centerOfMassHeight = 0.7f;
    s.rollInfluence = 0.5f;
    s.tyreGrip = 1.0f;
    s.maxSteerAngle = 35.0f;
    s.steerAtTopSpeed = 0.3f;
    s.maxDriveForce = 9500.0f;
    s.enginePower = 110000.0f;
    s.topSpeed = 30.0f;
    s.reverseSpeed = 7.0f;
    s.reverseDriveForce = 7000.0f;
    s.brakeDeceleration = 8.0f;
    s.dragArea = 1.6f;
    return s;
}

VehicleController& BuildVehicle(GameObject& root, const VehicleSetup& setup) {
    auto& rb = root.AddComponent<Rigidbody>();
    rb.mass = setup.mass;
    rb.drag = 0.0f;
    rb.angularDrag = 0.05f;
    rb.interpolation = Interpolation::Interpolate;
    // A long body at top speed moves half a metre a step: keep the sweep test on.
    rb.collisionDetection = CollisionDetection::Continuous;
    rb.SetCenterOfMass(Vec3(0, setup.centerOfMassHeight, setup.frontOffset));

    auto& body = GameObject::Create("Body", &root.transform());
    auto& box = body.AddComponent<BoxCollider>();
    box.size = setup.bodySize;
    // Sheet metal on a wall: some bounce, and it slides along instead of sticking.
    auto metal = std::make_shared<PhysicsMaterial>();
    metal->name = "Bodywork";
    metal->dynamicFriction = metal->staticFriction = 0.35f;
    metal->bounciness = setup.bodyBounce;
    box.material = metal;
    box.center = Vec3(0, setup.groundClearance + setup.bodySize.y * 0.5f, 0);

    // The suspension's top sits so that the wheel rests halfway through its travel.
    const float top = setup.wheelRadius + setup.suspensionDistance * 0.5f;
    const float half = setup.track * 0.5f;
    const float front = setup.frontOffset + setup.wheelbase * 0.5f;
    const float rear = setup.frontOffset - setup.wheelbase * 0.5f;
    struct Place {
        const char* name;
        float x, z;
        bool front;
    };
    std::vector<Place> places = {{"WheelFL_Colliders", -half, front, true},
                                 {"WheelFR_Colliders", half, front, true},
                                 {"WheelRL_Colliders", -half, rear, false},
                                 {"WheelRR_Colliders", half, rear, false}};
    if (setup.rearAxles > 1) {
        places.push_back({"WheelRL2_Colliders", -half, rear - setup.rearAxleSpacing, false});
        places.push_back({"WheelRR2_Colliders", half, rear - setup.rearAxleSpacing, false});
    }
    auto& vc = root.AddComponent<VehicleController>();
    const int count = static_cast<int>(places.size());
    const float brakeForcePerWheel = setup.mass * setup.brakeDeceleration / count;
    for (const auto& p : places) {
        auto& go = GameObject::Create(p.name, &root.transform());
        go.transform().SetLocalPosition(Vec3(p.x, top, p.z));
        auto& w = go.AddComponent<WheelCollider>();
        w.radius = setup.wheelRadius;
        w.mass = setup.wheelMass;
        w.suspensionDistance = setup.suspensionDistance;
        w.rollInfluence = setup.rollInfluence;
        w.forwardGrip = w.sidewaysGrip = setup.tyreGrip;
        vc.wheels.push_back(VehicleWheel{&w, p.front, !p.front, !p.front});
    }
    vc.maxSteerAngle = setup.maxSteerAngle;
    vc.steerAtTopSpeed = setup.steerAtTopSpeed;
    vc.maxDriveForce = setup.maxDriveForce;
    vc.enginePower = setup.enginePower;
    vc.topSpeed = setup.topSpeed;
    vc.reverseSpeed = setup.reverseSpeed;
    vc.reverseDriveForce = setup.reverseDriveForce;
    vc.maxBrakeTorque = brakeForcePerWheel * setup.wheelRadius;
    // Far beyond the tyres' grip, so the handbrake wheels lock.
    vc.handbrakeTorque = setup.mass * 9.81f * setup.wheelRadius * 2.0f;
    vc.holdTorque = setup.mass * 9.81f * 0.5f / count * setup.wheelRadius;
    vc.dragArea = setup.dragArea;
    return vc;
}

}  // namespace kemudi
