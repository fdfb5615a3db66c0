#pragma once
// A vehicle's stance: camber, travel and track offset per axle, applied to the four
// wheel objects from their base positions. The owner's vehicle takes the stored values;
// online, the other players' copies take the owner's values from "SetSuspension".
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
namespace net {
class NetworkView;
}

// The six values and the eight base positions, and the rule that applies them.
struct Stance {
    float CamberFront = 0, CamberRear = 0, TravelFront = 0, TravelRear = 0, OffsetFront = 0,
          OffsetRear = 0;
    float WheelFL_Y = 0, WheelFR_Y = 0, WheelRL_Y = 0, WheelRR_Y = 0;
    float WheelFL_X = 0, WheelFR_X = 0, WheelRL_X = 0, WheelRR_X = 0;

    void LoadValues(int vehicleId);
    void LoadBase(int vehicleId);
    void StoreBase(int vehicleId) const;
    void TakeBase(GameObject* fl, GameObject* fr, GameObject* rl, GameObject* rr);
    void ApplyFront(GameObject* fl, GameObject* fr) const;
    void ApplyRear(GameObject* rl, GameObject* rr) const;
    void ApplyCamberFront(GameObject* fl, GameObject* fr) const;
    void ApplyCamberRear(GameObject* rl, GameObject* rr) const;
};

class VehicleSuspension : public Behaviour {
public:
    int VehicleID = 0;
    Ref<GameObject> WheelFL, WheelFR, WheelRL, WheelRR;
    Ref<GameObject> LampFront, LampRear;
    Stance stance;

    void SetupCarFirst();
    void SetupOtherCar();
    void SetSuspension(float CamberFront, float CamberRear, float TravelFront, float TravelRear,
                       float OffsetFront, float OffsetRear);
    // Authoring: VehicleID from the name after its sixth character, the wheels by name.
    void Generate();
    // All four wheels and the lamps from the current values.
    void ApplyAll(bool lowerLamps);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;

private:
    Ref<net::NetworkView> networkView_;
    bool lampBasesTaken_ = false;  // the lamp groups' heights before any lowering
    float lampFrontBase_ = 0.0f, lampRearBase_ = 0.0f;
};

}  // namespace kemudi
