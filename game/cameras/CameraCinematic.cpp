#include "game/cameras/CameraCinematic.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace kemudi {

void CameraCinematic::Initialize(Transform& rig) {
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
    // Called on every enable: the points are found afresh, never appended again.
    cameraPositions.clear();
    for (GameObject* point : GameObject::FindGameObjectsWithTag("Cinematic"))
        cameraPositions.emplace_back(point);
}

GameObject* CameraCinematic::GetClosestCameraPosition(const Transform& target) {
    float best = std::numeric_limits<float>::infinity();
    const Vec3 at = target.Position();
    for (const auto& point : cameraPositions) {
        if (!point) continue;  // a point destroyed since the rig was enabled
        // Squared distances rank the points the same way and save the root.
        const float d = Vector3::SqrMagnitude(point->transform().Position() - at);
        if (d < best) {
            best = d;
            closestPosition = point;
        }
    }
    return closestPosition.Get();
}

void CameraCinematic::UpdateView(Transform& rig, Transform* target, const Vec3&) {
    if (!target) return;
    // Without any point the rig stays where it is and still follows the vehicle.
    if (GameObject* point = GetClosestCameraPosition(*target))
        rig.SetPosition(point->transform().Position());
    // Aim after the move, since the direction depends on the rig's new position.
    rig.LookAt(target->Position());
    if (!m_camera) return;
    const float d = Vector3::Distance(target->Position(), rig.Position());
    // Up to 70 units away this gives 40 degrees; at 140 it gives 60 - 20 * 0.5 = 50, nearing 60
    // far off.
    const float wanted = 60.0f - 20.0f * std::min(70.0f / d, 1.0f);
    m_camera->fieldOfView +=
        (wanted - m_camera->fieldOfView) * Mathf::Clamp01(Time::UnscaledDeltaTime());
}

}  // namespace kemudi
