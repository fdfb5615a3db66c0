/*
 * Trails the vehicle at a set distance and height, turning the rig toward a heading taken from the
 * smoothed direction of travel, not from where the vehicle points, unless followVelocity is off.
 * Last position, velocity and heading carry over between frames, and Reset seeds them for a new
 * target.
 */
#include "game/cameras/CameraSmoothFollow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/cameras/VehicleView.h"

namespace kemudi {

void CameraSmoothFollow::SetViewConfig(const VehicleView& view) {
    distance = view.viewDistance;
    height = view.viewHeight;
    centerView = view.centerView;
}

void CameraSmoothFollow::Initialize(Transform& rig) {
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
}

void CameraSmoothFollow::Activate(Transform&, Transform*, const Vec3&) {
    if (!m_camera) return;
    m_camera->fieldOfView = 25.0f;
    m_camera->nearClipPlane = 0.3f;
}

void CameraSmoothFollow::Reset(Transform&, Transform* target, const Vec3& targetOffset) {
    if (!target) return;
    m_smoothLastPos = target->Position() + targetOffset;
    // A seed velocity along the vehicle's forward direction makes the smoothing start from where
    // it faces, not from the previous target's motion.
    m_smoothVelocity = target->Forward() * 2.0f;
    m_smoothTargetAngle = target->EulerAngles().y;
}

void CameraSmoothFollow::UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) {
    Transform* point = centerView ? &centerView->transform() : target;
    if (!point) return;
    const float dt = Time::DeltaTime();

    const Vec3 p = point->Position() + targetOffset;
    // A frame without time (a paused game) has no velocity to measure: skipping it
    // keeps the heading instead of dividing by zero.
    if (dt > 0.0f) {
        // Ground velocity only: the second component is world z.
        const Vec2 v((p.x - m_smoothLastPos.x) / dt, (p.z - m_smoothLastPos.z) / dt);
        // At 1 unit per second or slower the heading is kept, so a standing vehicle's jitter
        // cannot swing the camera.
        if (glm::length(v) > 1.0f) {
            const float k = Mathf::Clamp01(velocityDamping * dt);
            m_smoothVelocity.x += (v.x - m_smoothVelocity.x) * k;
            m_smoothVelocity.z += (v.y - m_smoothVelocity.z) * k;
            m_smoothVelocity.y += (0.0f - m_smoothVelocity.y) * k;
            // Yaw is measured from z toward x: moving along +x gives 90 degrees, along +z gives 0.
            m_smoothTargetAngle =
                std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * Mathf::Rad2Deg;
        }
    }
    m_smoothLastPos = p;
    if (!followVelocity) m_smoothTargetAngle = point->EulerAngles().y;

    const float h = rig.Position().y;
    const float yaw = rig.EulerAngles().y;
    // Goes the short way round: from 350 to 10 the difference is 20, not -340.
    const float newYaw =
        yaw + Mathf::Clamp01(rotationDamping * dt) * Mathf::DeltaAngle(yaw, m_smoothTargetAngle);
    Vec3 pos =
        p - Quaternion::Rotate(Quaternion::AngleAxis(newYaw, Vec::Up), Vec::Forward) * distance;
    // The height factor is not scaled by time: with the default 2 it follows at once.
    pos.y = h + (p.y + height - h) * Mathf::Clamp01(heightDamping);
    rig.SetPosition(pos);
    // Aims above the point by a share of the height, after the move because the direction depends
    // on it.
    rig.LookAt(p + Vec::Up * height * viewHeightRatio);
}

}  // namespace kemudi
