#pragma once
// Walking: turns the input (relative to the camera) into a turn and a forward amount,
// walks the body forward, jumps while the feet are on the ground, and plays footsteps.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

class Animator;
class AudioClip;
class AudioSource;
class Rigidbody;

class CharacterController : public Behaviour {
public:
    Transform* mainCamera = nullptr;  // the main camera, found on the first frame
    Vec3 camForward{0.0f};
    Vec3 m_Move{0.0f};
    float m_MovingTurnSpeed = 360.0f;
    float m_StationaryTurnSpeed = 180.0f;
    float speed = 4.0f;      // metres per second at full forward input
    float jumpPower = 3.0f;  // vertical speed a jump starts with
    Vec3 input{0.0f};
    Vec3 move{0.0f};    // current walking velocity
    float turn = 0.0f;  // extra yaw per frame, degrees (authored)
    Transform* player = nullptr;
    Ref<kemudi::Animator> animator;
    float steer = 0.0f, accel = 0.0f;
    Ref<Rigidbody> rigidbody;
    bool jump = false;
    bool Grounded = false;
    Vec3 m_GroundNormal{0, 1, 0};
    Ref<AudioSource> audioSource;
    float m_StepInterval = 0.5f;
    std::vector<std::shared_ptr<AudioClip>> m_FootstepSounds;  // clip 0 is the one held back
    float m_StepCycle = 0.0f, m_NextStep = 0.0f;

    static constexpr float kGroundRayStart = 0.1f;  // above the feet
    static constexpr float kGroundRayLength = 0.4f;

    // Walks toward the direction (world space, at most unit length).
    void Move(Vec3 direction);
    // The 0.4 m ray under the feet.
    void CheckGroundStatus();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void ProgressStepCycle(float stepSpeed);
    void PlayFootStepAudio();
};

}  // namespace kemudi
