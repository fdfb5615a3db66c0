#pragma once
// Free view: the camera stays where it is; one finger looks around, two fingers zoom
// the field of view.
#include "game/cameras/CameraOrbitState.h"

namespace kemudi {

class CameraFree : public CameraOrbitState {
public:
    float m_fov = 25.0f;  // wanted field of view

    void Activate(Transform& rig, Transform* target, const Vec3& targetOffset) override;
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;
};

}  // namespace kemudi
