#include "game/cameras/CameraAttachTo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/input/DriveControls.h"
#include "game/cameras/VehicleView.h"

namespace kemudi {

void CameraAttachTo::SetViewConfig(const VehicleView& view) { attachTarget = view.driverView; }

void CameraAttachTo::Initialize(Transform& rig) {
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
}

void CameraAttachTo::Activate(Transform&, Transform*, const Vec3&) {
    if (!m_camera) return;
    m_camera->fieldOfView = 70.0f;
    m_camera->nearClipPlane = 0.1f;
}

float CameraAttachTo::SteeringValue() { return DriveControls::Now().Steering(); }

void CameraAttachTo::UpdateView(Transform& rig, Transform* target, const Vec3&) {
    Transform* point = attachTarget ? &attachTarget->transform() : target;
    if (!point) return;
    // With the defaults, full steering of 1 aims at 20 degrees; a 0.02 s frame closes 4 percent of
    // the gap, 0.8 degrees at first.
    currentYawOffset = camera_detail::Ease(currentYawOffset, SteeringValue() * turnEffect,
                                           smoothSpeed, Time::DeltaTime());
    Vec3 euler = point->EulerAngles();
    euler.y += currentYawOffset;
    rig.SetPositionAndRotation(point->Position(), Quaternion::Euler(euler));
}

}  // namespace kemudi
