#pragma once
// Orbit view: one finger turns the camera round the vehicle's pivot, two fingers pinch
// the distance; the camera is kept out of walls and the ground.
#include "game/cameras/CameraOrbitState.h"

namespace kemudi {

class GameObject;

class CameraMouseOrbit : public CameraOrbitState {
public:
    Ref<GameObject> centerView;

    void SetViewConfig(const VehicleView& view) override;
    void Activate(Transform& rig, Transform* target, const Vec3& targetOffset) override;
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;
};

}  // namespace kemudi
