#pragma once
// The four wheels of a traffic car: puts the visual wheels where the wheel colliders
// are, sets the centre of mass, and (authoring) turns a car model into a template.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class WheelCollider;

enum class CarType { Car, Bus, Truck, Trailer };

struct WheelsTransforms {
    Ref<GameObject> WheelFR, WheelFL, WheelRR, WheelRL;
};

class CarWheels : public Behaviour {
public:
    CarType m_CarType = CarType::Car;
    WheelsTransforms wheelsTransforms;
    std::array<Ref<GameObject>, 4> wheel;            // FR, FL, RR, RL
    std::vector<Ref<WheelCollider>> WheelColliders;  // same order
    bool useCustomCenterOfMass = true;
    Vec3 centerOfMassOffset{0.0f};

    // Authoring: tag, layer, rigid body, drive and one wheel collider per visual wheel.
    void Configure();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
