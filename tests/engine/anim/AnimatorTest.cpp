/*
 * Tests the animation state machine and the two-bone limb solver directly, without a runtime or
 * game objects. Most tests set parameters or call Play and CrossFade on an AnimatorPlayer, step it
 * with Advance, and then read back states, weights and times. The expected values follow from step
 * length, state length and fade length, so changing a number in the shared controller shifts the
 * step counts in the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/AnimatorPlayer.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Log.h"

using namespace kemudi;

namespace {

using P = AnimatorControllerParameterType;
using M = AnimatorConditionMode;

// The character's controller as content builds it: idle/walk on "speed", a jump on the
// "jump" bool from any state, a driving pose on "DriveBike", dances played by name,
// and an IK layer for the hands and feet.
std::shared_ptr<AnimatorController> Character() {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("speed", P::Float);
    c->AddParameter("steer", P::Float);
    c->AddParameter("jump", P::Bool);
    c->AddParameter("DriveBike", P::Bool);
    c->AddParameter("wave", P::Trigger);
    c->AddParameter("mood", P::Int);
    const int base = c->AddLayer("Base Layer", 1.0f, true);
    c->AddState(base, "Idle", 2.0f);
    c->AddState(base, "Walk", 1.0f);
    c->AddState(base, "Jump", 0.5f, false);
    c->AddState(base, "Drive", 1.0f);
    c->AddState(base, "Wave", 1.0f, false);
    c->AddState(base, "Dance 1", 4.0f, false);
    c->AddState(base, "Dance 2", 4.0f, false);
    // Both directions use the same threshold, so a test that wants to stay in Walk has to keep
    // "speed" above 0.1.
    c->AddTransition(base, "Idle", "Walk", 0.2f).When("speed", M::Greater, 0.1f);
    c->AddTransition(base, "Walk", "Idle", 0.2f).When("speed", M::Less, 0.1f);
    // Chained conditions must all hold: "jump" alone does nothing while "DriveBike" is set.
    c->AddTransition(base, "", "Jump", 0.1f).If("jump").IfNot("DriveBike");
    // Exit time counts in play-throughs, so 1.0 lets the 0.5 s jump finish, which takes 25 steps
    // of 0.02 s.
    c->AddTransition(base, "Jump", "Idle", 0.1f).ExitTime(1.0f);
    // "Any State" written out means the same as the empty name used for the jump.
    c->AddTransition(base, "Any State", "Drive", 0.25f).If("DriveBike");
    c->AddTransition(base, "Drive", "Idle", 0.25f).IfNot("DriveBike");
    c->AddTransition(base, "Idle", "Wave", 0.0f).If("wave");
    c->AddTransition(base, "Wave", "Idle", 0.0f).ExitTime(1.0f);
    c->AddTransition(base, "Dance 1", "Idle", 0.3f).ExitTime(1.0f);
    c->AddTransition(base, "Dance 2", "Idle", 0.3f).ExitTime(1.0f);
    return c;
}

// GoogleTest builds a new fixture for each test, so each one starts in Idle with untouched
// parameters.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        animator.SetController(Character());
    }
    // At the default step, 50 steps make one second.
    void Steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) animator.Advance(dt);
    }
    std::string Current() const { return animator.GetCurrentStateName(0); }
    AnimatorPlayer animator;
};

}  // namespace

TEST_F(AnimatorTest, ParametersKeepTheirTypeAndUnknownNamesWarnOnce) {
    animator.SetFloat("speed", 0.75f);
    animator.SetBool("jump", true);
    animator.SetInteger("mood", 3);
    animator.SetTrigger("wave");
    EXPECT_EQ(animator.GetFloat("speed"), 0.75f);
    EXPECT_TRUE(animator.GetBool("jump"));
    EXPECT_EQ(animator.GetInteger("mood"), 3);
    EXPECT_TRUE(animator.GetBool("wave"));
    animator.ResetTrigger("wave");
    EXPECT_FALSE(animator.GetBool("wave"));
    animator.SetFloat("speed", std::nanf(""));
    // The NaN was dropped and the value set before it stays.
    EXPECT_EQ(animator.GetFloat("speed"), 0.75f);

    LogCapture log;
    animator.SetFloat("Speed", 1.0f);  // names are case-sensitive
    animator.SetFloat("Speed", 1.0f);
    animator.SetInteger("speed", 5);  // wrong type: nothing changes
    EXPECT_EQ(animator.GetFloat("speed"), 0.75f);
    EXPECT_FALSE(animator.HasParameter("Speed"));
    // Three bad writes give two warnings: the repeated "Speed" counts once, the integer write to a
    // float parameter once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("Speed"));
}

TEST_F(AnimatorTest, PlaySwitchesByNameAndUnknownStatesChangeNothing) {
    EXPECT_EQ(Current(), "Idle");
    EXPECT_TRUE(animator.Play("Dance 2"));
    EXPECT_EQ(Current(), "Dance 2");
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Dance 2"));
    Steps(50);  // 1 s of a 4 s dance
    // 50 * 0.02 s is 1 s, a quarter of the 4 s state.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
    EXPECT_TRUE(animator.Play("Dance 2"));  // dancing again starts over
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    LogCapture log;
    EXPECT_FALSE(animator.Play("Dance 9"));
    EXPECT_EQ(Current(), "Dance 2");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Dance 9"));
    EXPECT_FALSE(animator.Play("Idle", 3));  // no such layer
    // A layer out of range gives an empty name rather than an error.
    EXPECT_EQ(animator.GetCurrentStateName(7), "");

    // A dance ends by itself after its length and fades back to idle.
    Steps(200 + 17);
    // Dance 2 was restarted at 0, and the failed calls since then must not have moved it. Its 4 s
    // take 200 steps and the 0.3 s fade 15 more; the remaining two leave room for rounding and for
    // the step that starts the fade.
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, CrossFadeBlendsAndReachesTheTarget) {
    animator.SetFloat("speed", 1.0f);  // so that Walk, once reached, stays
    ASSERT_TRUE(animator.CrossFade("Walk", 0.25f));
    Steps(10);                     // 0.2 s of 0.25
    EXPECT_EQ(Current(), "Idle");  // still the source until the fade ends
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).name, "Walk");
    auto w = animator.GetStateWeights(0);
    ASSERT_EQ(w.size(), 2u);
    // After 0.2 s of a 0.25 s fade the target has 0.2 / 0.25 = 0.8 of the weight and the source
    // has the rest.
    EXPECT_NEAR(w[0].weight, 0.2f, 1e-4f);
    EXPECT_NEAR(w[1].weight, 0.8f, 1e-4f);
    // The target has been playing during the fade.
    EXPECT_NEAR(animator.GetNextAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);

    Steps(3);
    EXPECT_EQ(Current(), "Walk");
    EXPECT_FALSE(animator.IsInTransition(0));
    w = animator.GetStateWeights(0);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].weight, 1.0f);
    // 13 steps make 0.26 s, just past the fade. Walk keeps the time it gathered while fading in
    // instead of starting again when it becomes current.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.26f, 1e-4f);

    // Fading to the state that plays is a no-op; a zero-length fade is a cut.
    EXPECT_TRUE(animator.CrossFade("Walk", 0.5f));
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_TRUE(animator.CrossFade("Dance 1", 0.0f));
    // The cut takes effect inside the call, with no Advance needed.
    EXPECT_EQ(Current(), "Dance 1");
}

TEST_F(AnimatorTest, ParametersDriveTheCharacterStates) {
    // The rows run in order on one animator, each starting in the state the row before ended in,
    // so they can't be reordered or run alone.
    struct Step {
        const char* what;
        float speed;
        bool jump, drive;
        // Has to cover the step that takes the transition plus its whole fade, as the source
        // counts as current until then: for walking, 10 fade steps out of 13.
        int frames;
        const char* expected;
    };
    const Step steps[] = {
        {"stand", 0.0f, false, false, 5, "Idle"},
        {"walk", 1.0f, false, false, 13, "Walk"},
        {"jump from any state", 1.0f, true, false, 8, "Jump"},
        // The character clears "jump" once it sees the Jump state.
        {"land when the jump has played out", 0.0f, false, false, 25 + 8, "Idle"},
        {"walk on", 1.0f, false, false, 13, "Walk"},
        {"get in", 0.0f, false, true, 15, "Drive"},
        {"no jumping while seated", 0.0f, true, true, 20, "Drive"},
        {"get out", 0.0f, false, false, 15, "Idle"},
    };
    // In the "get in" row two transitions out of Walk are open at once: to Idle, as the speed is
    // 0, and to Drive from any state. Drive has to win, because fading to Idle first and then to
    // Drive would take more than the 15 steps allowed.
    for (const Step& s : steps) {
        animator.SetFloat("speed", s.speed);
        animator.SetBool("jump", s.jump);
        animator.SetBool("DriveBike", s.drive);
        Steps(s.frames);
        EXPECT_EQ(Current(), s.expected) << s.what;
    }

    // A trigger fires one transition and is used up by it.
    animator.SetTrigger("wave");
    // The table ends in Idle, the only state with a transition on "wave". Its fade is zero, so one
    // step is enough.
    Steps(1);
    EXPECT_EQ(Current(), "Wave");
    EXPECT_FALSE(animator.GetBool("wave"));
    // Wave lasts 1 s, or 50 steps; one more allows for rounding before the cut back to Idle.
    Steps(51);
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeOnALoopFiresEachPlayThroughAndSpeedScalesTime) {
    auto c = std::make_shared<AnimatorController>();
    const int l = c->AddLayer("Base");
    c->AddState(l, "A", 1.0f);
    c->AddState(l, "B", 1.0f);
    c->AddTransition(l, "A", "B", 0.0f).ExitTime(0.9f);
    c->AddTransition(l, "B", "A", 0.0f).ExitTime(0.5f);
    AnimatorPlayer a;
    a.SetController(c);
    a.Play("A", 0, 0.95f);  // past the exit point: waits for the next play-through
    a.Advance(0.5f);
    // The time is now 1.45, and no exit point lies between 0.95 and there: 0.9 was already behind
    // at the start, and the next is 1.9.
    EXPECT_EQ(a.GetCurrentStateName(0), "A");
    a.Advance(0.5f);  // 1.95 crosses 1.9
    EXPECT_EQ(a.GetCurrentStateName(0), "B");
    a.speed = 2.0f;
    a.Advance(0.2f);  // 0.4 of B
    EXPECT_EQ(a.GetCurrentStateName(0), "B");
    a.Advance(0.1f);
    // At double speed 0.1 s adds 0.2, so B goes from 0.4 to 0.6 and crosses its exit point at 0.5.
    EXPECT_EQ(a.GetCurrentStateName(0), "A");
    a.speed = 0.0f;
    a.Advance(10.0f);
    // Speed 0 freezes the time. That it reads exactly 0 also shows that A was entered at its
    // start, without the 0.1 by which B had overshot its exit.
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, IKGoalWeightsClampAndTheIKPassRunsPerLayer) {
    struct Case {
        float weight, expected;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand,
                              AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
        for (const Case& c : cases) {
            animator.SetIKPositionWeight(goal, c.weight);
            animator.SetIKRotationWeight(goal, c.weight);
            EXPECT_EQ(animator.GetIKPositionWeight(goal), c.expected);
            EXPECT_EQ(animator.GetIKRotationWeight(goal), c.expected);
        }
        animator.SetIKPositionWeight(goal, std::nanf(""));
        // The last case left the weight clamped to 1, and the NaN must not replace it.
        EXPECT_EQ(animator.GetIKPositionWeight(goal), 1.0f);
    }
    animator.SetIKPosition(AvatarIKGoal::LeftHand, Vec3(1, 2, 3));
    animator.SetIKPosition(AvatarIKGoal::LeftHand, Vec3(std::nanf(""), 0, 0));
    // One NaN component rejects the whole vector; the valid zeros beside it are not taken over
    // either.
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::LeftHand), Vec3(1, 2, 3));
    EXPECT_EQ(animator.GetIKPosition(AvatarIKGoal::RightHand), Vec3(0, 0, 0));
    animator.SetIKRotation(AvatarIKGoal::RightFoot, Quat(2, 0, 0, 0));
    // Rotations are normalized when set: a w of 2 comes back as 1.
    EXPECT_EQ(animator.GetIKRotation(AvatarIKGoal::RightFoot), Quat(1, 0, 0, 0));

    int calls = 0;
    animator.Advance(0.02f, [&](int layer) {
        EXPECT_EQ(layer, 0);
        ++calls;
    });
    // The controller has a single layer, so one Advance makes one call.
    EXPECT_EQ(calls, 1);

    // A new model releases the goals but keeps the parameters.
    animator.SetBool("DriveBike", true);
    animator.Rebind();
    EXPECT_EQ(animator.GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);
    EXPECT_TRUE(animator.GetBool("DriveBike"));
    // No Advance has run since the bool was set, so the transition to Drive has not been taken
    // yet.
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, RootMotionFollowsTheWeightedStates) {
    auto c = std::make_shared<AnimatorController>();
    const int l = c->AddLayer("Base");
    c->AddState(l, "Idle", 1.0f);
    c->AddState(l, "Run", 1.0f);
    // Index 1 is Run, the second state added; Idle keeps no root motion, so the blend comes from
    // Run alone.
    c->layers[l].states[1].rootVelocity = Vec3(0, 0, 4);
    c->layers[l].states[1].rootYawSpeed = 90;
    AnimatorPlayer a;
    a.SetController(c);
    a.Advance(0.1f);
    EXPECT_EQ(a.deltaPosition(), Vec3(0, 0, 0));
    a.CrossFade("Run", 0.2f);
    a.Advance(0.1f);  // half way: half the speed
    // Half weight gives 4 * 0.5 * 0.1 = 0.2 along z, and the yaw is 90 * 0.5 * 0.1 = 4.5 degrees.
    EXPECT_NEAR(a.deltaPosition().z, 0.2f, 1e-5f);
    EXPECT_NEAR(a.deltaYaw(), 4.5f, 1e-4f);
    a.Advance(0.2f);
    // The fade had only 0.1 s left, yet the whole 0.2 s step moves at full speed: 4 * 0.2 = 0.8.
    // Each step uses the weights reached at its end.
    EXPECT_NEAR(a.deltaPosition().z, 0.8f, 1e-5f);
}

TEST(TwoBoneIK, ReachesWhatItCanKeepsBoneLengthsAndBendsTowardTheHint) {
    // Two bones of 0.3 in a straight line, so the full reach is 0.6 and the arm itself gives no
    // direction to bend in.
    const TwoBoneLimb arm{Vec3(0, 0, 0), Vec3(0, -0.3f, 0), Vec3(0, -0.6f, 0)};  // hanging
    const Vec3 elbowBack(0, 0, -1);
    struct Case {
        Vec3 goal;
        float weight;
        Vec3 expectedEnd;
    };
    const Case cases[] = {
        {Vec3(0.4f, -0.2f, 0), 1.0f, Vec3(0.4f, -0.2f, 0)},  // in reach
        {Vec3(0, -0.3f, 0), 1.0f, Vec3(0, -0.3f, 0)},        // folded to half length
        {Vec3(3, 0, 0), 1.0f, Vec3(0.6f, 0, 0)},             // too far: straight at it
        {Vec3(0.4f, -0.2f, 0), 0.0f, Vec3(0, -0.6f, 0)},     // no weight: untouched
        {Vec3(0.4f, -0.2f, 0), 0.5f, Vec3(0.2f, -0.4f, 0)},  // half weight: half way
    };
    for (const Case& c : cases) {
        // The hint is a position, not a direction, hence the root is added to it.
        const TwoBoneLimb out = SolveTwoBoneIK(arm, c.goal, arm.root + elbowBack, c.weight);
        EXPECT_NEAR(glm::distance(out.end, c.expectedEnd), 0.0f, 1e-3f)
            << c.goal.x << " " << c.goal.y << " " << c.goal.z;
        // This has to hold for the half weight too, where simply averaging the old and new joint
        // positions would shorten the bones.
        EXPECT_NEAR(glm::distance(out.root, out.mid), 0.3f, 1e-4f);
        EXPECT_NEAR(glm::distance(out.mid, out.end), 0.3f, 1e-4f);
        // Leaves out the goal beyond reach, where the arm is straight, and weight 0, where it
        // keeps its pose; in both the elbow has no bend to check.
        if (c.weight > 0 && glm::distance(c.goal, arm.root) < 0.59f) {
            EXPECT_LT(out.mid.z, 0.0f);  // the elbow bends back, toward the hint
        }
    }
}
