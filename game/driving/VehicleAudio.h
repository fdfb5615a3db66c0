#pragma once
// The vehicle's engine-audio component: plays the engine from a simulated engine speed
// and gear that follow the driven wheels and the throttle, measures the vehicle speed
// the driving screen uses, and holds the driver character seated in the vehicle.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class AudioSource;
class Rigidbody;
class VehicleController;

// The engine sound settings of one vehicle, and the simulated engine they drive.
struct EngineAudio {
    Ref<AudioSource> audioSource;  // the looping engine sound
    float idleRpm = 600.0f;
    float idlePitch = 0.25f;
    float idleVolume = 0.4f;
    float maxRpm = 6000.0f;
    float maxPitch = 1.5f;
    float maxVolume = 0.7f;
    float throttleRpmBoost = 500.0f;
    float throttleVolumeBoost = 0.4f;
    float wheelsToEngineRatio = 13.6f;
    int gears = 5;  // forward gears simulated, at least 2
    float gearDownRpm = 2500.0f;
    float gearUpRpm = 5000.0f;
    float gearUpRpmRate = 5.0f;
    float gearDownRpmRate = 6.0f;
    float volumeChangeRateUp = 48.0f;
    float volumeChangeRateDown = 16.0f;

    // Simulated state (revolutions per minute; gear -1 reverse, 0 neutral, 1 and up).
    float wheelsRpm = 0.0f;
    float engineRpm = 0.0f;
    float throttleRpm = 0.0f;
    float rpmRate = 5.0f;
    int gear = 0;
    int lastGear = 0;
    float lastThrottleInput = 0.0f;

    struct Band {
        int gear;
        float targetRpm;
    };
    // The gear and engine speed the wheel speed asks for (clamped to 10..maxRpm).
    Band GearFor(float simulatedWheelsRpm) const;
    // One frame: wheel speed toward wheelsTargetRpm (at most rateLimit per second),
    // gear, engine speed, and the sound's pitch and volume.
    void Step(float dt, float wheelsTargetRpm, float rateLimit, float throttleInput);
};

class VehicleAudio : public Behaviour {
public:
    Ref<GameObject> Driver;                   // the driver character in this vehicle
    float Speed = 0.0f;                       // metres per second x 3.2
    float wheelsRpmChangeRateLimit = 400.0f;  // rpm per second
    EngineAudio engine;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    Ref<Rigidbody> rigidbody_;
    Ref<VehicleController> vehicle_;
};

}  // namespace kemudi
