#pragma once
// Chase view: behind the vehicle along its direction of travel, turning and rising
// smoothly. The heading follows the vehicle's ground velocity, so a vehicle reversing or
// sliding does not drag the camera round with its nose; below 1 unit per second the
// heading holds, so a stopped vehicle does not swing the camera.
#include "engine/core/Object.h"
#include "game/cameras/CameraMode.h"

namespace kemudi {

class Camera;
class GameObject;

class CameraSmoothFollow : public CameraMode {
public:
    Ref<GameObject> centerView;  // pivot point of the vehicle
    Ref<Camera> m_camera;
    float distance = 10.0f;
    float height = 5.0f;
    float viewHeightRatio = 0.5f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    bool followVelocity = true;
    float velocityDamping = 5.0f;
    Vec3 m_smoothLastPos{0.0f};
    Vec3 m_smoothVelocity{0.0f};
    float m_smoothTargetAngle = 0.0f;

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& rig) override;
    void Activate(Transform& rig, Transform* target, const Vec3& targetOffset) override;
    void Reset(Transform& rig, Transform* target, const Vec3& targetOffset) override;
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;
};

}  // namespace kemudi
