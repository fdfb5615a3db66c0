#pragma once
// Driver view: the camera sits at the driver's eye point and looks a little into the
// turn as the player steers.
#include "engine/core/Object.h"
#include "game/cameras/CameraMode.h"

namespace kemudi {

class Camera;
class GameObject;

class CameraAttachTo : public CameraMode {
public:
    Ref<GameObject> attachTarget;  // the driver's eye point
    Ref<Camera> m_camera;
    float turnEffect = 20.0f;  // degrees of extra yaw at full steering
    float smoothSpeed = 2.0f;  // per second
    float currentYawOffset = 0.0f;

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& rig) override;
    void Activate(Transform& rig, Transform* target, const Vec3& targetOffset) override;
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;

    // The steering the view follows: the arrows' target, the tilt, or the wheel.
    static float SteeringValue();
};

}  // namespace kemudi
