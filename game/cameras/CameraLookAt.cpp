/*
 * Aims the rig at the target without moving it, while the shared touch state keeps running.
 */
#include "game/cameras/CameraLookAt.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace kemudi {

void CameraLookAt::UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) {
    // Without a target the frame ends here, so the touch state and lens also stay as they were.
    if (!target) return;
    const float dt = Time::DeltaTime();
    Integrate(-90.0f, 90.0f, dt);
    UpdateUiBlocking();
    OneFinger(0.03f, dt);
    float previousGap = 0, currentGap = 0;
    if (Pinch(previousGap, currentGap)) {
        const float wanted = Mathf::Clamp(distance + (previousGap - currentGap) * 100000.0f * 3.0f,
                                          distanceMin, distanceMax);
        distance = camera_detail::Ease(distance, wanted, 1.5f, dt);
    }
    if (m_camera) {
        // Set every frame, which overrides any lens left by the previous mode.
        m_camera->fieldOfView = 25.0f;
        m_camera->nearClipPlane = 0.3f;
    }
    rig.LookAt(target->Position() + targetOffset);
}

}  // namespace kemudi
