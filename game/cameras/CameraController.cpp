#include "game/cameras/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/cameras/VehicleView.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

// The mode number is public and may hold anything; out of range gives null, and the callers then
// leave the rig alone.
CameraMode* CameraController::ModeAt(int number) const {
    if (number < 0 || number >= static_cast<int>(m_cameraModes.size())) return nullptr;
    return m_cameraModes[number];
}

Transform* CameraController::Target() const { return Player ? &Player->transform() : nullptr; }

void CameraController::OnEnable() {
    m_transform = &transform();
    myCamera = GetComponentInChildren<Camera>(true);
    // The order must match the Mode enum, because ModeAt indexes this list by mode number. The
    // pointers refer to this object's own members.
    m_cameraModes = {&Driver, &Follow, &Orbit, &LookAt, &Free, &Cinematic};
    for (CameraMode* m : m_cameraModes) m->Initialize(*m_transform);
    AdquireTarget();
    m_prevTarget = Player;
    if (CameraMode* m = ModeAt(mode)) {
        m->Activate(*m_transform, Target(), m_targetOffset);
        m->Reset(*m_transform, Target(), m_targetOffset);
    }
    m_prevMode = mode;
}

void CameraController::OnDisable() {
    if (CameraMode* m = ModeAt(mode)) m->Deactivate(*m_transform, Target(), m_targetOffset);
}

void CameraController::LateUpdate() {
    if (!(Player == m_prevTarget)) {
        AdquireTarget();
        m_prevTarget = Player;
    }
    if (DialogKeys::Pressed("C") || DialogKeys::Pressed("joystick 1 button 10") ||
        DialogKeys::Pressed("joystick 2 button 7"))
        NextCameraMode();
    if (mode != m_prevMode) {
        if (CameraMode* old = ModeAt(m_prevMode))
            old->Deactivate(*m_transform, Target(), m_targetOffset);
        if (CameraMode* now = ModeAt(mode)) {
            now->Activate(*m_transform, Target(), m_targetOffset);
            now->Reset(*m_transform, Target(), m_targetOffset);
        }
        m_prevMode = mode;
        if (Gauges) Gauges->SetActive(mode != kDriver);
    }
    if (CameraMode* m = ModeAt(mode)) m->UpdateView(*m_transform, Target(), m_targetOffset);
    KeepOutOfThings();
    Shake();
}

// The follow view stays out of other vehicles and buildings: a sphere swept from the point
// it aims at back to where it would be stops it short of whatever stands between. It comes
// in quickly, so it never rests inside anything, and goes back out gently.
void CameraController::KeepOutOfThings() {
    if (!cameraCollisions || mode != kFollow || !Player || !m_transform) {
        pulledIn_ = -1.0f;
        return;
    }
    constexpr float kRadius = 0.35f;
    const auto* view = Player->GetComponent<VehicleView>();
    const Vec3 pivot = view && view->centerView ? view->centerView->transform().Position()
                                                : Player->transform().Position() + Vec3(0, 1.5f, 0);
    const Vec3 out = m_transform->Position() - pivot;
    const float full = glm::length(out);
    if (full < 0.01f) return;
    Vec3 dir = out / full;
    const Rigidbody* own = Player->GetComponent<Rigidbody>();
    auto room = [&](const Vec3& d) {
        RaycastHit hit;
        return Physics::SphereCast(pivot, kRadius, d, hit, full, collisionMask,
                                   QueryTriggers::Ignore, own)
                   ? std::max(0.3f, hit.distance)
                   : full;
    };
    float allowed = room(dir);
    // Backed up against a wall, the camera would come in inside the vehicle itself: it goes
    // up over the roof instead.
    if (allowed < full && allowed < OwnBodyExit(pivot, dir) + kRadius) {
        const Vec3 over = glm::normalize(dir + Vec3(0, 2.0f, 0));
        const float high = room(over);
        if (high >= OwnBodyExit(pivot, over) + kRadius) dir = over, allowed = high;
    }
    if (pulledIn_ < 0.0f) {
        if (allowed >= full) return;  // nothing between: the mode's own place
        pulledIn_ = full;
    }
    const float rate = allowed < pulledIn_ ? 25.0f : 3.0f;
    pulledIn_ += (allowed - pulledIn_) * Mathf::Clamp01(rate * Time::DeltaTime());
    if (pulledIn_ >= full - 0.01f) {
        pulledIn_ = -1.0f;  // back out where the mode wants it
        return;
    }
    m_transform->SetPosition(pivot + dir * pulledIn_);
}

// How far from the pivot, along a direction, the followed vehicle's own body ends (0 when
// the pivot is outside it).
float CameraController::OwnBodyExit(const Vec3& pivot, const Vec3& dir) const {
    float exit = 0.0f;
    for (const BoxCollider* box : Player->GetComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger || !box->IsActiveAndEnabled()) continue;
        const Transform& t = box->transform();
        const Quat inv = glm::inverse(t.Rotation());
        const Vec3 half = box->size * t.LossyScale() * 0.5f;
        const Vec3 p = inv * (pivot - t.TransformPoint(box->center));
        const Vec3 d = inv * dir;
        if (std::abs(p.x) > half.x || std::abs(p.y) > half.y || std::abs(p.z) > half.z) continue;
        float t0 = 1e9f;
        for (int i = 0; i < 3; ++i)
            if (std::abs(d[i]) > 1e-6f)
                t0 = std::min(t0, ((d[i] > 0 ? half[i] : -half[i]) - p[i]) / d[i]);
        exit = std::max(exit, t0);
    }
    return exit;
}

void CameraController::Jolt(float strength) {
    jolt = std::max(jolt, std::clamp(strength, 0.0f, 1.0f));
}

// The camera itself shakes below the rig, so no mode's smoothing follows the shake.
void CameraController::Shake() {
    if (!myCamera || (jolt <= 0.0f && shakeOffset_ == Vec3(0.0f))) return;
    Transform& cam = myCamera->transform();
    shakeTime_ += Time::DeltaTime();
    const float a = 0.25f * jolt * jolt;  // metres at the hardest
    const Vec3 offset = jolt > 0.0f ? Vec3(a * std::sin(shakeTime_ * 71.0f),
                                           a * std::sin(shakeTime_ * 53.0f + 1.3f),
                                           0.5f * a * std::sin(shakeTime_ * 37.0f + 0.7f))
                                    : Vec3(0.0f);
    cam.SetLocalPosition(cam.LocalPosition() - shakeOffset_ + offset);
    shakeOffset_ = offset;
    jolt = std::max(0.0f, jolt - Time::DeltaTime() * 2.0f);  // gone in half a second
}

void CameraController::AdquireTarget() {
    pulledIn_ = -1.0f;
    if (Player)
        if (auto* view = Player->GetComponent<VehicleView>()) SetViewConfig(*view);
    ResetCamera();
}

void CameraController::ResetCamera() {
    // The rig transform is null until the first enable.
    if (!IsActiveAndEnabled() || !m_transform) return;
    if (CameraMode* m = ModeAt(mode)) m->Reset(*m_transform, Target(), m_targetOffset);
}

void CameraController::SetViewConfig(const VehicleView& vehicleView) {
    Driver.SetViewConfig(vehicleView);
    Follow.SetViewConfig(vehicleView);
    Orbit.SetViewConfig(vehicleView);
    LookAt.SetViewConfig(vehicleView);
    Free.SetViewConfig(vehicleView);
    Cinematic.SetViewConfig(vehicleView);
}

void CameraController::NextCameraMode() {
    if (!IsActiveAndEnabled()) return;
    mode = mode + 1 >= kModeCount || mode < 0 ? 0 : mode + 1;
    if (NoCam) NoCam->text = kModeLabels[mode];
    if (CameraLooks) CameraLooks->SetActive(mode == kDriver);
}

void CameraController::CameraSopir() { mode = kDriver; }
void CameraController::CameraFollow() { mode = kFollow; }
void CameraController::CameraOrbit() {
    mode = kOrbit;
    if (CameraLooks) CameraLooks->SetActive(false);
}

void CameraController::Describe(StateWriter& w) const {
    w.Field("mode", mode);
    const bool known = mode >= 0 && mode < kModeCount;
    w.Field("modeName", known ? kModeNames[mode] : "");
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("cameraCollisions", cameraCollisions);
    w.Field("jolt", jolt);
    if (myCamera) w.Field("fieldOfView", myCamera->fieldOfView);
}

}  // namespace kemudi
