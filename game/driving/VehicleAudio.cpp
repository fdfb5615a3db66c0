/*
 * Simulates an engine from the driven wheels and the throttle and plays it as one looping sound.
 * Each frame Update averages the driven wheels' spin and passes it to Step, which moves the
 * simulated wheel speed toward it, asks GearFor for a gear and target, and eases the engine toward
 * that target. Engine and throttle revs together then set pitch and volume. The vehicle speed is
 * measured apart from this, in the physics step.
 */
#include "game/driving/VehicleAudio.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"

namespace kemudi {

namespace {
// Covers the share rate * dt of the remaining way: rate 5 over 0.02 s closes a tenth. The clamp
// stops a long frame from overshooting w.
float Ease(float v, float w, float rate, float dt) {
    return v + (w - v) * Mathf::Clamp(rate * dt, 0.0f, 1.0f);
}
}  // namespace

// With the defaults, first gear lasts until x = 4400 and each later gear spans 2500. A wheel speed
// of 600 gives x = 8160 and e = 3760, so g = 1 + 2 = 3 and the target is 2500 + 1260 = 3760.
EngineAudio::Band EngineAudio::GearFor(float simulatedWheelsRpm) const {
    const float x = simulatedWheelsRpm * wheelsToEngineRatio;
    Band b{0, 0.0f};
    // Under 1 rpm either way counts as neutral. The target still follows x, so it doesn't jump on
    // entering first gear or reverse.
    if (std::fabs(simulatedWheelsRpm) < 1.0f) {
        b = {0, idleRpm + std::fabs(x)};
    } else if (x < 0.0f) {
        b = {-1, idleRpm + std::fabs(x)};
    } else if (x < gearUpRpm - idleRpm) {
        b = {1, idleRpm + x};
    } else {
        const float e = x - (gearUpRpm - idleRpm);
        const float band = gearUpRpm - gearDownRpm;
        // A zero band (up-shift and down-shift speeds alike) would put every speed in
        // an endless gear: take the top gear at once.
        const int g = band > 0.0f ? static_cast<int>(e / band) + 2 : gears + 1;
        if (g > gears) {
            // Past the top gear the revs climb on instead of wrapping. With five gears, e = 10000
            // gives 2500 + 10000 - 7500 = 5000, just where fifth gear ended.
            b = {gears, gearDownRpm + e - band * static_cast<float>(gears - 2)};
        } else {
            b = {g, gearDownRpm + Mathf::Clamp(e - band * std::floor(e / band), 0.0f, band)};
        }
    }
    b.targetRpm = Mathf::Clamp(b.targetRpm, 10.0f, maxRpm);
    return b;
}

void EngineAudio::Step(float dt, float wheelsTargetRpm, float rateLimit, float throttleInput) {
    wheelsRpm = Mathf::MoveTowards(wheelsRpm, wheelsTargetRpm, rateLimit * dt);
    const Band b = GearFor(wheelsRpm);
    gear = b.gear;
    // Changes only on a shift, so the rate of the last shift stays in force until the next one.
    if (gear != lastGear) rpmRate = gear > lastGear ? gearUpRpmRate : gearDownRpmRate;
    engineRpm = Ease(engineRpm, b.targetRpm, rpmRate, dt);
    throttleRpm = Ease(throttleRpm, throttleInput * throttleRpmBoost, rpmRate, dt);

    if (AudioSource* source = audioSource.Get()) {
        // Equal idle and maximum speeds would divide by zero; a ratio of 0 keeps the idle pitch.
        const float ratio =
            idleRpm == maxRpm
                ? 0.0f
                : Mathf::Clamp((engineRpm + throttleRpm - idleRpm) / (maxRpm - idleRpm), 0.0f,
                               1.0f);
        source->pitch = idlePitch + (maxPitch - idlePitch) * ratio;
        source->loop = true;
        // Also restarts the sound after Update stopped it for want of driven wheels.
        if (!source->IsPlaying()) source->Play();
        const float wanted = idleVolume + (maxVolume - idleVolume) * ratio +
                             std::fabs(throttleInput) * throttleVolumeBoost;
        const float rate = source->volume < wanted ? volumeChangeRateUp : volumeChangeRateDown;
        source->volume = Ease(source->volume, wanted, rate, dt);
    }
    lastGear = gear;
    lastThrottleInput = throttleInput;
}

void VehicleAudio::Start() { rigidbody_ = GetComponent<Rigidbody>(); }

void VehicleAudio::OnEnable() {
    vehicle_ = GetComponent<VehicleController>();
    if (vehicle_) vehicle_->extendedTireData = true;
    // The top-gear formula subtracts gears - 2 bands, which must not be negative.
    if (engine.gears < 2) engine.gears = 2;
    engine.rpmRate = engine.gearUpRpmRate;
    engine.wheelsRpm = 0.0f;
}

void VehicleAudio::FixedUpdate() {
    if (rigidbody_) Speed = glm::length(rigidbody_->Velocity()) * 3.2f;
}

void VehicleAudio::Update() {
    if (!vehicle_) return;
    float sum = 0.0f;
    int driven = 0;
    for (int i = 0; i < vehicle_->WheelCount(); ++i) {
        const WheelReading& wheel = vehicle_->Wheel(i);
        if (!wheel.driven) continue;
        sum += wheel.angularVelocity;
        ++driven;
    }
    // Returns before the average below, which would divide by zero.
    if (driven == 0) {
        if (engine.audioSource) engine.audioSource->Stop();
        return;
    }
    // Radians per second become degrees per second, and 6 of those make one rpm: 10 gives about
    // 95.5.
    const float wheelsTarget = sum / static_cast<float>(driven) * 57.29578f / 6.0f;
    engine.Step(Time::DeltaTime(), wheelsTarget, wheelsRpmChangeRateLimit,
                vehicle_->ClampedThrottle());
}

void VehicleAudio::Describe(StateWriter& w) const {
    w.Field("Speed", Speed);
    w.Field("gear", engine.gear);
    w.Field("engineRpm", engine.engineRpm);
    w.Field("wheelsRpm", engine.wheelsRpm);
    w.Field("throttleRpm", engine.throttleRpm);
    if (engine.audioSource) {
        w.Field("pitch", engine.audioSource->pitch);
        w.Field("volume", engine.audioSource->volume);
    }
}

}  // namespace kemudi
