#include "game/character/CharacterController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

void CharacterController::Awake() {
    rigidbody = GetComponent<Rigidbody>();
    if (rigidbody) rigidbody->constraints |= Freeze::kRotation;
    audioSource = GetComponent<AudioSource>();
    player = &transform();
    if (!animator) animator = GetComponentInChildren<kemudi::Animator>(true);
}

void CharacterController::Start() {
    // Both are 0 by default, so the first moving step passes the mark at once instead of waiting
    // an interval.
    m_NextStep = m_StepCycle / 2.0f;
    if (Camera* cam = Camera::Main()) mainCamera = &cam->transform();
}

void CharacterController::FixedUpdate() {
    if (mainCamera) {
        const Vec3 f = mainCamera->Forward();
        const Vec3 flat(f.x, 0.0f, f.z);
        // A camera looking straight down has no level forward; zero stands in, and only sideways
        // input counts.
        camForward = Vector3::Magnitude(flat) > 1e-5f ? Vector3::Normalized(flat) : Vec3(0.0f);
        m_Move = accel * camForward + steer * mainCamera->Right();
    }
    Move(m_Move);
    // A step from wherever the transform stands now: a placement by hand before or after
    // it in this physics step (getting out at PersonPoint, the stream pulling another
    // player's character) is kept, where an absolute MovePosition would undo it.
    transform().SetPosition(transform().Position() + move * Time::DeltaTime());
    // accel is now Move's forward amount. Cycle time runs at that rate, so with an interval of 0.5
    // full forward gives a step each half second, and walking backward one each second.
    if (accel > 0.0f)
        ProgressStepCycle(accel);
    else if (accel < 0.0f)
        ProgressStepCycle(0.5f);
}

void CharacterController::Move(Vec3 direction) {
    // Shorter input stays short, so half a stick walks at half speed, while a diagonal of 1 and 1
    // is cut from 1.41 to 1.
    if (Vector3::Magnitude(direction) > 1.0f) direction = Vector3::Normalized(direction);
    const Vec3 local = transform().InverseTransformDirection(direction);
    CheckGroundStatus();
    // Input straight to the right gives 1.57 with forward 0, so the body turns at about 283
    // degrees per second; zero input gives angle 0.
    const float turnAmount = std::atan2(local.x, local.z);
    const float forwardAmount = local.z;
    steer = turnAmount;
    accel = forwardAmount;
    const float turnSpeed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) *
                                                        Mathf::Clamp01(forwardAmount);
    transform().Rotate(Vec3(0, turnAmount * turnSpeed * Time::DeltaTime(), 0));
}

void CharacterController::Update() {
    input = Vec3(steer, 0.0f, accel);
    // Walking backwards keeps the last velocity: the body turns round first.
    if (accel >= 0.0f) move = speed * accel * transform().Forward();
    if (animator) {
        animator->SetFloat("speed", accel);
        animator->SetFloat("steer", steer);
    }
    if (Grounded && (DialogKeys::Pressed("Tab") || jump)) {
        if (animator) animator->SetBool("jump", true);
        if (rigidbody) {
            Vec3 v = rigidbody->Velocity();
            v.y = jumpPower;
            rigidbody->SetVelocity(v);
        }
    }
    if (animator && animator->GetBool("jump") && animator->GetCurrentStateName(0) == "Jump")
        animator->SetBool("jump", false);
    if (turn != 0.0f) transform().Rotate(Vec3(0, turn, 0));
    CheckGroundStatus();
}

void CharacterController::CheckGroundStatus() {
    // Starting 0.1 above the feet, the ray ends 0.3 below them.
    const Vec3 origin = transform().Position() + Vec3(0, kGroundRayStart, 0);
    RaycastHit hit;
    // Our own body and the door zones are not ground.
    Grounded = Physics::Raycast(origin, Vec3(0, -1, 0), hit, kGroundRayLength,
                                Layers::kDefaultRaycast, QueryTriggers::Ignore, rigidbody.Get());
    m_GroundNormal = Grounded ? hit.normal : Vec3(0, 1, 0);
    if (animator) animator->applyRootMotion = Grounded;
}

void CharacterController::ProgressStepCycle(float stepSpeed) {
    if (stepSpeed > 0.0f) m_StepCycle += Time::FixedDeltaTime() * stepSpeed;
    if (m_StepCycle <= m_NextStep) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void CharacterController::PlayFootStepAudio() {
    // Range from 1 needs at least two clips; with exactly two, they alternate.
    if (!Grounded || !audioSource || m_FootstepSounds.size() < 2) return;
    // Never the same step twice running: the one just played waits in slot 0.
    const int n = Random::Range(1, static_cast<int>(m_FootstepSounds.size()));
    audioSource->PlayOneShot(m_FootstepSounds[n]);
    std::swap(m_FootstepSounds[n], m_FootstepSounds[0]);
}

void CharacterController::Describe(StateWriter& w) const {
    w.Field("steer", steer);
    w.Field("accel", accel);
    w.Field("move", move);
    w.Field("jump", jump);
    w.Field("Grounded", Grounded);
    w.Field("m_StepCycle", m_StepCycle);
}

}  // namespace kemudi
