#pragma once
// The input hub: the on-screen pedals, arrows and buttons store their targets here on
// press and release, and every vehicle's VehicleInput moves toward them. Class-wide, so a
// button needs no reference to the vehicle; the targets outlive scene loads.
namespace kemudi {

class GameInput {
public:
    static inline float accelAmount = 0.0f;      // -1..1, negative drives backwards
    static inline float steerAmount = 0.0f;      // arrow buttons: -1 left .. +1 right
    static inline float brakeAmount = 0.0f;      // 0..1
    static inline float handbrakeAmount = 0.0f;  // 0..1
    static inline bool Jump = false;             // the walking character's jump

    // Each stores its argument as it stands; the vehicle kit clamps what it receives.
    static void VehicleAccel(float amount) { accelAmount = amount; }
    static void VehicleSteer(float amount) { steerAmount = amount; }
    static void VehicleBrake(float amount) { brakeAmount = amount; }
    static void VehicleHandbrake(float amount) { handbrakeAmount = amount; }
    static void PlayerJump() { Jump = true; }
    static void PlayerJumpOff() { Jump = false; }
};

}  // namespace kemudi
