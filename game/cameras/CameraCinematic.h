#pragma once
// Cinematic view: like a roadside television camera, the rig cuts to whichever fixed
// camera point (objects tagged "Cinematic") is nearest the vehicle, keeps the vehicle in
// view and widens the picture as it drives away.
#include <vector>

#include "engine/core/Object.h"
#include "game/cameras/CameraMode.h"

namespace kemudi {

class Camera;
class GameObject;

class CameraCinematic : public CameraMode {
public:
    Ref<Camera> m_camera;
    std::vector<Ref<GameObject>> cameraPositions;
    Ref<GameObject> closestPosition;

    // Appends the scene's points (without clearing: a rig enabled twice holds each twice,
    // which changes nothing about the nearest one).
    void Initialize(Transform& rig) override;
    void UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) override;

    // The strictly nearest point, the earlier one on a tie; the previous choice when
    // there is none.
    GameObject* GetClosestCameraPosition(const Transform& target);
};

}  // namespace kemudi
