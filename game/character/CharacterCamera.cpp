#include "game/character/CharacterCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace kemudi {

namespace {
// Euler angles read back as 0..360; the pitch limits want -180..180.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
}  // namespace

void CharacterCamera::OnEnable() {
    if (auto* lens = GetComponentInChildren<Camera>()) lens->fieldOfView = fieldOfView;
}

void CharacterCamera::Start() {
    ResetValues();
    lerpDistance = distance;
    if (auto* body = GetComponent<Rigidbody>()) body->SetFreezeRotation(true);
}

void CharacterCamera::ResetValues() {
    const Vec3 e = transform().EulerAngles();
    rotationYAxis = e.y;
    // A pitch read as 355 becomes -5; left unsigned, the clamp in LateUpdate would throw it to 45.
    rotationXAxis = Signed(e.x);
    velocityX = velocityY = 0.0f;
}

void CharacterCamera::LateUpdate() {
    if (!target) return;
    currentTarget = target;
    const float dt = Time::DeltaTime();
    velocityX += Input::GetAxis("Camera X") * 0.03f;
    velocityY += Input::GetAxis("Camera Y") * 0.013f;
    rotationYAxis += velocityX;
    rotationXAxis = Mathf::Clamp(rotationXAxis - velocityY, -5.0f, 45.0f);
    rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);
    lerpDistance += (distance - lerpDistance) * Mathf::Clamp01(dt);
    transform().SetRotation(rotation);
    velocityX += -velocityX * Mathf::Clamp01(dt * 5.0f);
    velocityY += -velocityY * Mathf::Clamp01(dt * 5.0f);

    const Vec3 side = Quaternion::Rotate(rotation, Vec3(Mathf::Clamp(xSmooth2, -0.4f, 0.4f), 0, 0));
    const Vec3 goal = side + Vec3(0, targetOffset.y - Mathf::Clamp(ySmooth2, -0.2f, 0.2f), 0);
    targetPos = Vector3::SmoothDamp(targetPos, goal, posVelocity, smoothRotate, dt);

    const Vec3 d = Quaternion::Rotate(rotation, Vec3(0, 0, -1));
    const Vec3 from = target->transform().Position() + targetPos;
    const Vec3 pivot = from + Quaternion::Rotate(rotation, Vec3(targetOffset.x, 1.1f, 0.1f));
    // A sphere swept from the character back along the view stops the camera short of a
    // vehicle or a wall between, so it never goes inside one and loses the character. It
    // comes in quickly and goes back out gently.
    float allowed = distance;
    RaycastHit hit;
    if (lineOfSightMask != 0 &&
        Physics::SphereCast(pivot, 0.3f, d, hit, distance, lineOfSightMask, QueryTriggers::Ignore,
                            target->GetComponent<Rigidbody>()))
        allowed = std::max(0.2f, hit.distance);
    if (pulledIn < 0.0f || pulledIn > distance) pulledIn = distance;
    const float rate = allowed < pulledIn ? 25.0f : 3.0f;
    pulledIn += (allowed - pulledIn) * Mathf::Clamp01(rate * dt);
    transform().SetPosition(pivot + d * pulledIn);
}

void CharacterCamera::Describe(StateWriter& w) const {
    w.Field("target", target ? std::string_view(target->name) : std::string_view());
    w.Field("rotationYAxis", rotationYAxis);
    w.Field("rotationXAxis", rotationXAxis);
    w.Field("distance", distance);
}

}  // namespace kemudi
