#pragma once
// Look-at view: the camera stays where it is and keeps the vehicle in the picture.
#include "game/cameras/CameraOrbitState.h"

namespace kemudi {

class CameraLookAt : public CameraOrbitState {
public:
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;
};

}  // namespace kemudi
