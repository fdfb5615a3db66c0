#pragma once
// The input hub: the on-screen pedals, arrows and buttons, the keys and the pad store
// their targets here on press and release, and every vehicle's VehicleInput moves toward
// them. The targets are one value for the whole program (they outlive scene loads); the
// class-wide fields are its face, so a button needs no reference to the vehicle.
namespace kemudi {

struct InputTargets {
    float accel = 0.0f;      // -1..1, negative drives backwards
    float steer = 0.0f;      // arrow buttons: -1 left .. +1 right
    float brake = 0.0f;      // 0..1
    float handbrake = 0.0f;  // 0..1
    float keySteer = 0.0f;   // a steering key or the stick turning the wheel: -1..1, 0 none
    bool jump = false;       // the walking character's jump
};

class GameInput {
public:
    static inline InputTargets targets;
    static inline float& accelAmount = targets.accel;
    static inline float& steerAmount = targets.steer;
    static inline float& brakeAmount = targets.brake;
    static inline float& handbrakeAmount = targets.handbrake;
    static inline bool& Jump = targets.jump;

    // The targets as they stand, as a value to pass on.
    static InputTargets Targets() { return targets; }

    // Each stores its argument as it stands; the vehicle kit clamps what it receives.
    static void VehicleAccel(float amount) { accelAmount = amount; }
    static void VehicleSteer(float amount) { steerAmount = amount; }
    static void VehicleBrake(float amount) { brakeAmount = amount; }
    static void VehicleHandbrake(float amount) { handbrakeAmount = amount; }
    static void PlayerJump() { Jump = true; }
    static void PlayerJumpOff() { Jump = false; }
    // A steering key or the stick: the arrows' target, and the on-screen wheel turned
    // with it, so the wheel stays the one steering source.
    static void VehicleSteerKey(float amount) {
        steerAmount = amount;
        targets.keySteer = amount;
    }
};

}  // namespace kemudi
