/*
 * Turns touches and mouse drags into yaw, pitch and distance for the views built on it. A view
 * calls Integrate to apply the stored velocities, then UpdateUiBlocking, then OneFinger and Pinch,
 * which both rely on the blocking flag just computed. Velocities added in one frame therefore act
 * in the next and fade out afterwards.
 */
#include "game/cameras/CameraOrbitState.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/VehicleView.h"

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
    // Without a target the vehicle found earlier is kept.
    if (target) m_vehicle = target->gameObject().GetComponent<VehicleController>();
}

void CameraOrbitState::Integrate(float pitchMin, float pitchMax, float dt) {
    // Velocities are degrees per frame, not per second. At 0.02 s a frame each step keeps 90
    // percent, so a velocity of 1 coasts about 10 degrees in all.
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    velocityX = Ease(velocityX, 0.0f, 5.0f, dt);
    velocityY = Ease(velocityY, 0.0f, 5.0f, dt);
    m_orbitDistance = Ease(m_orbitDistance, distance, 5.0f, dt);
    // Clamped after the step, so a strong swipe cannot carry the pitch past the view's limits.
    rotationXAxis = Mathf::Clamp(rotationXAxis, pitchMin, pitchMax);
}

void CameraOrbitState::UpdateUiBlocking() {
    if (!eventSystem) return;
    uiBlocking = eventSystem->IsPointerOverGameObject(kMousePointerId) ||
                 eventSystem->IsPointerOverGameObject(0) ||
                 eventSystem->IsPointerOverGameObject(1) || eventSystem->IsPointerOverGameObject(2);
    // Lifted fingers go first, since a later touch may carry the same id.
    std::erase_if(fingersFromUi_, [](int id) { return Input::State().FindTouch(id) == nullptr; });
    for (const Touch& t : Input::State().Touches()) {
        const bool known = std::find(fingersFromUi_.begin(), fingersFromUi_.end(), t.fingerId) !=
                           fingersFromUi_.end();
        // Counts only where the touch began: a finger sliding onto a widget from outside blocks
        // while it is over it, but is not remembered.
        if (t.phase == TouchPhase::Began && !known &&
            eventSystem->IsPointerOverGameObject(t.fingerId))
            fingersFromUi_.push_back(t.fingerId);
    }
    if (!fingersFromUi_.empty()) uiBlocking = true;
}

void CameraOrbitState::OneFinger(float factor, float dt) {
    if (Input::TouchCount() == 0) {
        MouseDrag(factor, dt);
        return;
    }
    // Ends any mouse drag, so the next one starts from a fresh position.
    mouseDragging_ = false;
    if (Input::TouchCount() != 1 || uiBlocking) return;
    const Touch& t = Input::GetTouch(0);
    // Rescales movement over the touch's own time to one frame: 0.02 / 0.021 is about 0.95 when
    // both are 0.02 s. The small addend prevents division by zero.
    const float f = dt / (t.deltaTime + 0.001f);
    velocityX += t.deltaPosition.x * f * factor;
    velocityY += t.deltaPosition.y * f * factor;
}

void CameraOrbitState::MouseDrag(float factor, float dt) {
    if (!Input::GetMouseButton(0)) {
        mouseDragging_ = false;
        return;
    }
    const Vec2 at = Input::MousePosition();
    // The first frame of a drag just records the position; a difference from an old one would make
    // the view jump.
    if (!mouseDragging_) {
        // A drag that starts on a button belongs to the button for its whole length.
        mousePressedOnUi_ = uiBlocking;
        mouseDragging_ = true;
    } else if (!mousePressedOnUi_ && !uiBlocking) {
        // The mouse moves every frame it changes: one frame since its last change.
        const float f = dt / (dt + 0.001f);
        velocityX += (at.x - lastMouse_.x) * f * factor;
        velocityY += (at.y - lastMouse_.y) * f * factor;
    }
    // Recorded while blocked too, so movement made over a widget is not applied in one go
    // afterwards.
    lastMouse_ = at;
}

bool CameraOrbitState::Pinch(float& previousGap, float& currentGap) const {
    if (Input::TouchCount() != 2 || uiBlocking) return false;
    const Touch& a = Input::GetTouch(0);
    const Touch& b = Input::GetTouch(1);
    // Position minus movement is where each finger was in the previous frame.
    previousGap = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    currentGap = glm::length(a.position - b.position);
    return true;
}

}  // namespace kemudi
