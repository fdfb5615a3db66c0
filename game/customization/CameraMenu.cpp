/*
 * Places the camera on a sphere around the target. Update notes whether a pointer is over the UI;
 * LateUpdate then runs Orbit, which turns drags into velocity, adds the velocity to the angles and
 * sets the camera lerpDistance behind the centre. The velocities fade over later frames, so a drag
 * runs on after release. The Tombol methods swap the target and its distances, and lerpDistance
 * glides to the new value.
 */
#include "game/customization/CameraMenu.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"

namespace kemudi {

namespace {
// Bounds the blend factors, so a long frame lands on the goal instead of shooting past it.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void CameraMenu::Start() {
    if (!target) target = SpawnPointCar;
    ResetValues();
    lerpDistance = distance;
    if (auto* rb = GetComponent<Rigidbody>()) rb->SetFreezeRotation(true);
}

void CameraMenu::ResetValues() {
    const Vec3 e = transform().EulerAngles();
    rotationYAxis = e.y;
    // Maps angles above 180 to negative ones: 350 becomes -10, which the clamp in Orbit takes to 0
    // and not to 50.
    rotationXAxis = e.x > 180.0f ? e.x - 360.0f : e.x;
    velocityX = velocityY = 0.0f;
}

void CameraMenu::TombolCameraCar() {
    target = SpawnPointCar;
    distance = 15.0f;
    distanceMin = 10.0f;
    distanceMax = 20.0f;
}

void CameraMenu::TombolCameraCharacter() {
    target = SpawnPointCharacter;
    distance = 3.5f;
    distanceMin = 2.0f;
    distanceMax = 5.0f;
}

void CameraMenu::Update() {
    auto& events = EventSystem::Current();
    uiBlocking = events.IsPointerOverGameObject() || events.IsPointerOverGameObject(0) ||
                 events.IsPointerOverGameObject(1) || events.IsPointerOverGameObject(2);
}

void CameraMenu::LateUpdate() { Orbit(Time::DeltaTime()); }

void CameraMenu::Orbit(float dt) {
    if (!target) return;
    const int touches = Input::TouchCount();
    if (touches == 1 && !uiBlocking) {
        const Touch& t = Input::GetTouch(0);
        // Scales the move from the touch's own interval to this frame; the 0.001 keeps a zero
        // deltaTime from dividing by zero.
        velocityX += t.deltaPosition.x * (dt / (t.deltaTime + 0.001f)) * 0.05f;
        velocityY += t.deltaPosition.y * (dt / (t.deltaTime + 0.001f)) * 0.05f;
    } else if (touches == 2 && !uiBlocking) {
        const Touch& a = Input::GetTouch(0);
        const Touch& b = Input::GetTouch(1);
        const float before =
            glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        const float now = glm::length(a.position - b.position);
        // The factor is so large that one pixel already drives wanted to a limit, so the pinch
        // gives only the direction and smoothTime the pace. From 15 with limits 10 and 20,
        // spreading the fingers aims at 10; at dt 0.02 and smoothTime 2 the step is 0.04 * -5 =
        // -0.2.
        const float wanted =
            std::clamp(distance + (before - now) * 100000.0f, distanceMin, distanceMax);
        distance += (wanted - distance) * Clamp01(dt * smoothTime);
    } else if (touches == 0) {
        // The mouse drags like one finger.
        const Vec2 mouse = Input::MousePosition();
        // A drag has to begin off the UI, but one already running may cross it.
        const bool dragging = Input::GetMouseButton(0) && (wasDragging_ || !uiBlocking);
        if (dragging && wasDragging_) {
            const Vec2 d = mouse - lastMouse_;
            velocityX += d.x * 0.05f;
            velocityY += d.y * 0.05f;
        }
        wasDragging_ = dragging;
        lastMouse_ = mouse;
    }
    rotationYAxis += velocityX;
    rotationXAxis = std::clamp(rotationXAxis - velocityY, 0.0f, 50.0f);
    rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);
    lerpDistance += (distance - lerpDistance) * Clamp01(smoothTime * dt);
    const Vec3 centre = target->transform().Position() + targetOffset;
    transform().SetRotation(rotation);
    transform().SetPosition(centre + rotation * Vec3(0, 0, -lerpDistance));
    // This pull and the fade below use the same factor, so the speed settles near half of
    // orbitingSpeed: with a factor of 0.04, 0.2 gives about 0.098.
    if (AutoRotate) velocityX += (orbitingSpeed - velocityX) * Clamp01(dt * smoothTime);
    velocityX += (0.0f - velocityX) * Clamp01(dt * smoothTime);
    velocityY += (0.0f - velocityY) * Clamp01(dt * smoothTime);
}

void CameraMenu::Describe(StateWriter& w) const {
    w.Field("distance", distance);
    w.Field("rotationXAxis", rotationXAxis);
    w.Field("rotationYAxis", rotationYAxis);
    w.Field("uiBlocking", uiBlocking);
}

}  // namespace kemudi
