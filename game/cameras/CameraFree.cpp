/*
 * Turns the rig in place toward the shared yaw and pitch and eases the lens with a pinch.
 */
#include "game/cameras/CameraFree.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace kemudi {

void CameraFree::Activate(Transform& rig, Transform*, const Vec3&) {
    const Vec3 euler = rig.EulerAngles();
    rotationYAxis = euler.y;
    // Continues from the rig's present angles. A pitch read as 350 becomes -10; unconverted, the
    // clamp would force it to 80.
    rotationXAxis = camera_detail::Signed(euler.x);
    m_orbitDistance = distance;
    if (m_camera) m_fov = m_camera->fieldOfView;
}

void CameraFree::UpdateView(Transform& rig, Transform*, const Vec3&) {
    const float dt = Time::DeltaTime();
    Integrate(-80.0f, 80.0f, dt);
    rig.SetRotation(Quaternion::Slerp(
        rig.Rotation(), Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f), 5.0f * dt));
    UpdateUiBlocking();
    OneFinger(0.01f, dt);
    float previousGap = 0, currentGap = 0;
    if (Pinch(previousGap, currentGap)) {
        // The large factor makes this nearly a switch: closing fingers ask for 70 degrees,
        // spreading ones for 10.
        m_fov = Mathf::Clamp((previousGap - currentGap) * 10000.0f, 10.0f, 70.0f);
        if (m_camera)
            m_camera->fieldOfView = camera_detail::Ease(m_camera->fieldOfView, m_fov, 2.0f, dt);
    }
}

}  // namespace kemudi
