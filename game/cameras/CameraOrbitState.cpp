#include "game/cameras/CameraOrbitState.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/driving/VehicleView.h"

namespace kemudi {

using camera_detail::Ease;

void CameraOrbitState::SetViewConfig(const VehicleView& view) { distance = view.viewDistance; }

void CameraOrbitState::Initialize(Transform& rig) {
    controller = rig.gameObject().GetComponent<CameraController>();
    m_camera = rig.gameObject().GetComponentInChildren<Camera>(true);
    const Vec3 euler = rig.EulerAngles();
    rotationYAxis = euler.y;
    rotationXAxis = camera_detail::Signed(euler.x);
    m_orbitDistance = distance;
    eventSystem = Runtime::Exists() ? Runtime::Current().Find<EventSystem>() : nullptr;
}

void CameraOrbitState::Reset(Transform&, Transform* target, const Vec3&) {
    if (target) m_vehicle = target->gameObject().GetComponent<VehicleController>();
}

void CameraOrbitState::Integrate(float pitchMin, float pitchMax, float dt) {
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    velocityX = Ease(velocityX, 0.0f, 5.0f, dt);
    velocityY = Ease(velocityY, 0.0f, 5.0f, dt);
    m_orbitDistance = Ease(m_orbitDistance, distance, 5.0f, dt);
    rotationXAxis = Mathf::Clamp(rotationXAxis, pitchMin, pitchMax);
}

void CameraOrbitState::UpdateUiBlocking() {
    if (!eventSystem) return;
    uiBlocking = eventSystem->IsPointerOverGameObject(kMousePointerId) ||
                 eventSystem->IsPointerOverGameObject(0) ||
                 eventSystem->IsPointerOverGameObject(1) ||
                 eventSystem->IsPointerOverGameObject(2);
}

void CameraOrbitState::OneFinger(float factor, float dt) {
    if (Input::TouchCount() != 1 || uiBlocking) return;
    const Touch& t = Input::GetTouch(0);
    const float f = dt / (t.deltaTime + 0.001f);
    velocityX += t.deltaPosition.x * f * factor;
    velocityY += t.deltaPosition.y * f * factor;
}

bool CameraOrbitState::Pinch(float& previousGap, float& currentGap) const {
    if (Input::TouchCount() != 2 || uiBlocking) return false;
    const Touch& a = Input::GetTouch(0);
    const Touch& b = Input::GetTouch(1);
    previousGap = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    currentGap = glm::length(a.position - b.position);
    return true;
}

}  // namespace kemudi
