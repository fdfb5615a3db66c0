/*
 * Runs animators and particle systems as components inside a Runtime, where whole frames drive
 * them instead of direct calls. The tests check what the frame loop adds: the order of Update and
 * animation, IK callbacks, root motion on the transform, and the effect of disabling, deactivating
 * or destroying an object.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimationService.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace kemudi;

namespace {

std::shared_ptr<AnimatorController> Driver() {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("DriveBike", AnimatorControllerParameterType::Bool);
    const int base = c->AddLayer("Base Layer", 1.0f, true);
    c->AddState(base, "Idle");
    c->AddState(base, "Drive");
    // The empty source name means any state, and the zero fade makes the switch complete in the
    // step that takes it.
    c->AddTransition(base, "", "Drive", 0.0f).If("DriveBike");
    return c;
}

// Holds hands and feet on the vehicle's controls while seated, as the driver does.
class Seat : public Behaviour {
public:
    Animator* animator = nullptr;
    Vec3 wheel{0.3f, 1.2f, 0.5f};
    int ikCalls = 0;
    // The Animator has to be on the object before this runs, since the other callbacks use the
    // pointer unchecked; the test adds it first.
    void Awake() override { animator = GetComponent<Animator>(); }
    void Update() override { animator->SetBool("DriveBike", true); }
    void OnAnimatorIK(int) override {
        ++ikCalls;
        for (auto goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::LeftFoot,
                          AvatarIKGoal::RightFoot}) {
            animator->SetIKPositionWeight(goal, 1);
            animator->SetIKRotationWeight(goal, 1);
            animator->SetIKPosition(goal, wheel);
        }
    }
};

}  // namespace

TEST(Animator, StepsInTheAnimationPhaseCallsIKAndStopsWhenDisabled) {
    Log::SetConsole(false);
    Runtime rt;
    auto& go = GameObject::Create("Driver");
    auto& animator = go.AddComponent<Animator>();
    animator.SetController(Driver());
    auto& seat = go.AddComponent<Seat>();

    // Update sets the bool; the same frame's animation step takes the transition.
    rt.Frame(0.02f);
    EXPECT_EQ(animator.GetCurrentStateName(0), "Drive");
    EXPECT_EQ(seat.ikCalls, 1);
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::RightFoot), seat.wheel);
    EXPECT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::LeftHand), 1.0f);

    rt.Frames(9, 0.02f);
    // The first frame enters Drive at time 0 and nine more add 9 * 0.02 = 0.18. Update sets the
    // bool in each frame, so this also shows that the any-state transition doesn't restart the
    // state it leads to.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.18f, 1e-4f);
    animator.SetEnabled(false);
    rt.Frames(10, 0.02f);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.18f, 1e-4f);
    // One call in the first frame and nine after it; the ten disabled frames add none.
    EXPECT_EQ(seat.ikCalls, 10);

    // Root motion moves the object along its own forward when switched on.
    auto c = std::make_shared<AnimatorController>();
    c->AddState(c->AddLayer("Base"), "Walk");
    c->layers[0].states[0].rootVelocity = Vec3(0, 0, 2);
    auto& walker = GameObject::Create("Walker");
    walker.transform().SetRotation(Quaternion::AngleAxis(90, Vec::Up));
    auto& a = walker.AddComponent<Animator>();
    a.SetController(c);
    rt.Frames(10, 0.02f);
    EXPECT_EQ(walker.transform().Position(), Vec3(0));
    a.applyRootMotion = true;
    rt.Frames(10, 0.02f);
    // The yaw of 90 degrees turns local +z into world +x: 2 units per second over 10 * 0.02 s
    // gives 0.4. The ten frames before the switch must not be made up for.
    EXPECT_NEAR(walker.transform().Position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(walker.transform().Position().z, 0.0f, 1e-4f);

    Destroy(walker);
    rt.Frame(0.02f);
    // Removal is checked after a further frame. The one left is the driver's animator, which stays
    // registered although disabled.
    EXPECT_EQ(rt.Get<AnimationService>().Animators().size(), 1u);
}

// The wheel-mud pattern: started while the wheel qualifies, stopped otherwise.
TEST(ParticleSystem, FollowsItsObjectAndClearsWhenSwitchedOff) {
    Log::SetConsole(false);
    Runtime rt;
    auto& wheel = GameObject::Create("MudFL");
    wheel.transform().SetPosition(Vec3(2, 0, 0));
    auto& mud = wheel.AddComponent<ParticleSystem>();
    mud.playOnAwake = false;
    mud.rateOverTime = 50;
    // Without speed the particles stay where they were born, so the position below can be compared
    // exactly.
    mud.startSpeedMin = mud.startSpeedMax = 0;
    rt.Frames(5, 0.02f);
    EXPECT_FALSE(mud.IsPlaying());
    EXPECT_EQ(mud.ParticleCount(), 0);

    if (!mud.IsPlaying()) mud.Play();
    rt.Frames(10, 0.02f);
    // 50 per second * 0.02 s is one particle a frame.
    EXPECT_EQ(mud.ParticleCount(), 10);
    EXPECT_EQ(mud.Particles()[0].position, Vec3(2, 0, 0));
    ASSERT_EQ(rt.Get<AnimationService>().Systems().size(), 1u);

    if (mud.IsPlaying()) mud.Stop();
    rt.Frames(10, 0.02f);
    EXPECT_EQ(mud.ParticleCount(), 10);  // still flying, none added

    wheel.SetActive(false);
    // No frame runs in between, so switching off has to clear at once; in the same way, switching
    // on below has to start the system by itself.
    EXPECT_EQ(mud.ParticleCount(), 0);
    mud.playOnAwake = true;
    wheel.SetActive(true);
    EXPECT_TRUE(mud.IsPlaying());
}
