/*
 * Places the rig on a sphere round the vehicle's pivot, from the yaw, pitch and eased distance of
 * the shared orbit state, and shortens that distance when a cast hits something. Input is read
 * after placing, so a drag or pinch shows from the next frame on.
 */
#include "game/cameras/CameraMouseOrbit.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/VehicleView.h"

namespace kemudi {

void CameraMouseOrbit::SetViewConfig(const VehicleView& view) {
    // Just the wanted distance changes; the orbit distance in use eases to it in Integrate.
    distance = view.viewDistance;
    centerView = view.centerView;
}

void CameraMouseOrbit::Activate(Transform&, Transform*, const Vec3&) {
    if (!m_camera) return;
    m_camera->fieldOfView = 25.0f;
    m_camera->nearClipPlane = 0.3f;
}

void CameraMouseOrbit::UpdateView(Transform& rig, Transform* target, const Vec3& targetOffset) {
    Transform* pivot = centerView ? &centerView->transform() : target;
    if (!pivot) return;
    const float dt = Time::DeltaTime();

    // The lower limit of 2 degrees keeps the camera slightly above the pivot's level.
    Integrate(2.0f, 80.0f, dt);
    const Quat rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);
    rig.SetRotation(rotation);

    const Vec3 base = pivot->Position() + targetOffset;
    // Points from the pivot to the camera, opposite to the way the rig looks.
    const Vec3 direction = Quaternion::Rotate(rotation, Vec::Back);
    if (m_vehicle && controller && controller->cameraCollisions) {
        // The kit's casts skip the vehicle's own colliders, so the camera is never pushed
        // into the vehicle it orbits.
        const int mask = controller->collisionMask;
        // Brings the colliders up to date with transforms moved this frame before casting against
        // them.
        Physics::SyncTransforms();
        if (m_camera) {
            // A sphere as wide as the near plane, so no wall cuts into the picture.
            const float nearClip = m_camera->nearClipPlane;
            // With a near plane of 0.3 and a 25 degree view: 0.3 * tan(12.5) + 0.05, about 0.12.
            const float radius =
                nearClip * std::tan(m_camera->fieldOfView * 0.5f * Mathf::Deg2Rad) + 0.05f;
            const float maxDistance = std::max(m_orbitDistance - nearClip, 0.0f);
            rig.SetPosition(base + direction * m_vehicle->SphereCastDistance(
                                                   base, radius, direction, maxDistance, mask));
        } else {
            // Without a camera there is no lens to size a sphere, so a plain ray serves.
            RaycastHit hit;
            if (m_vehicle->Raycast(base, direction, hit, m_orbitDistance, mask))
                rig.SetPosition(hit.point);
            else
                rig.SetPosition(base + direction * m_orbitDistance);
        }
    } else {
        rig.SetPosition(base + direction * m_orbitDistance);
    }

    UpdateUiBlocking();
    OneFinger(0.03f, dt);
    float previousGap = 0, currentGap = 0;
    if (Pinch(previousGap, currentGap)) {
        // One pixel of pinch already passes the limits. From 10, closing fingers ask for 50, and a
        // 0.02 s frame moves 3 percent of the way, to 11.2.
        const float wanted = Mathf::Clamp(distance + (previousGap - currentGap) * 100000.0f * 3.0f,
                                          distanceMin, distanceMax);
        distance = camera_detail::Ease(distance, wanted, 1.5f, dt);
    }
}

}  // namespace kemudi
