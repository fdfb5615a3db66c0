#pragma once
// The garage camera: orbits the shown vehicle (or character) under one-finger or mouse
// drags, moves in and out with a two-finger pinch, and settles smoothly.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class Transform;

class CameraMenu : public Behaviour {
public:
    Ref<GameObject> target, SpawnPointCar, SpawnPointCharacter, currentTarget;
    float distance = 5.0f, lerpDistance = 5.0f;
    float distanceMin = 3.0f, distanceMax = 15.0f;
    float smoothTime = 2.0f;
    float rotationYAxis = 0.0f, rotationXAxis = 0.0f;
    Quat rotation{1, 0, 0, 0};
    float velocityX = 0.0f, velocityY = 0.0f;
    bool AutoRotate = false;
    float orbitingSpeed = 0.2f;
    bool uiBlocking = false;
    bool doOrbit = true;
    Vec3 targetOffset{0, 1.2f, 0};  // the point orbited, above the spawn point

    void TombolCameraCar();
    void TombolCameraCharacter();
    void ResetValues();
    // One orbit step with the given finger deltas (touch delta x, y; pinch in pixels).
    void Orbit(float dt);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    Vec2 lastMouse_{0.0f};
    bool wasDragging_ = false;
};

}  // namespace kemudi
