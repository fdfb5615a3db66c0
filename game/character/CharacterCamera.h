#pragma once
// The walking camera: orbits the character with the on-screen camera pad, behind and a
// little above it, and comes closer when something stands between them. Enabled while
// the player walks, in place of the driving camera rig.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace kemudi {

class CharacterCamera : public Behaviour {
public:
    // The character, handed over by the button hub; it goes with its vehicle (a player
    // kicked from a room loses both), so it is held weakly.
    Ref<GameObject> target;
    Ref<GameObject> currentTarget;
    float distance = 5.0f;
    float lerpDistance = 5.0f;
    float distanceMin = 3.0f;
    float distanceMax = 15.0f;
    float rotationYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    Quat rotation{1, 0, 0, 0};
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    bool uiBlocking = false;
    bool doOrbit = false;
    float pulledIn = -1.0f;   // the camera's distance now, pulled in by what stands between
    int lineOfSightMask = 0;  // layers that push the camera in; none by default
    float smoothTime = 0.15f;
    float smoothRotate = 0.1f;
    Vec3 targetOffset{0.0f};
    float xSmooth = 0, ySmooth = 0, zSmooth = 0, xSmooth2 = 0, ySmooth2 = 0;  // authored
    float xVelocity = 0, yVelocity = 0, zVelocity = 0;
    Vec3 posVelocity{0.0f};
    float distanceVelocity = 0.0f;
    Vec3 targetPos{0.0f};
    // The lens while walking (the driving views leave theirs narrow or wide).
    float fieldOfView = 60.0f;

    // Takes the camera's yaw and pitch as they stand and stops any turning.
    void ResetValues();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
};

}  // namespace kemudi
