/*
 * Computes joint rotations from sine waves, chosen by the animator's state names, instead of
 * playing stored clips. Awake looks the joints up once and records where the hips rest. Each
 * LateUpdate picks an animator, sums StatePose over the state weights, writes the local rotations
 * and the hip position, and then lets ReachFor bend the arms and legs. That order matters, because
 * ReachFor starts from the world positions that the blended pose has just produced.
 */
#include "game/character/CharacterPose.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

// The order must follow the Joint enum, since Awake uses one index for both.
const char* const CharacterPose::kJointNames[kJointCount] = {
    "Hips",       "Spine",      "Head",       "UpperArm.L", "LowerArm.L",
    "Hand.L",     "UpperArm.R", "LowerArm.R", "Hand.R",     "UpperLeg.L",
    "LowerLeg.L", "Foot.L",     "UpperLeg.R", "LowerLeg.R", "Foot.R"};

namespace {
constexpr float kTau = 6.2831853f;
// The phase counts whole turns, not radians: Wave(0, 1) is 0, while Wave(0, 1, 0.25) is 1.
float Wave(float seconds, float period, float phase = 0.0f) {
    return std::sin(kTau * (seconds / period + phase));
}
// Searches depth first without testing t itself. Where names repeat, a match anywhere below an
// earlier child wins over a later child.
Transform* FindDeep(Transform& t, std::string_view name) {
    for (auto* c : t.Children()) {
        if (c->gameObject().name == name) return c;
        if (auto* f = FindDeep(*c, name)) return f;
    }
    return nullptr;
}
}  // namespace

// Limbs hang along -y, so raising one forward is a negative pitch; out to the side is a
// negative roll on the left and a positive one on the right.
CharacterPose::Pose CharacterPose::StatePose(std::string_view state, float t) {
    // All angles start at zero, so a branch writes only what differs from standing.
    Pose p;
    auto& e = p.euler;
    // Arms a little away from the body at rest.
    e[UpperArmL].z = -8;
    e[UpperArmR].z = 8;
    if (state == "Idle") {
        const float b = Wave(t, 3.0f);
        e[Spine].x = 2 * b;
        // The opposite signs move both arms outward together: the rolls are -10 and 10 at b = 1,
        // and -6 and 6 at b = -1.
        e[UpperArmL].z -= 2 * b;
        e[UpperArmR].z += 2 * b;
        e[Head].y = 10 * Wave(t, 6.0f);
    } else if (state == "Walk") {
        const float s = Wave(t, 1.0f);
        // Runs a quarter turn ahead of s, so the hips are highest as the legs pass each other (t =
        // 0: s is 0, lift is 1) and lowest at full stride (t = 0.25: s is 1, lift is 0).
        const float lift = std::fabs(Wave(t, 1.0f, 0.25f));
        e[UpperLegL].x = -30 * s;
        e[UpperLegR].x = 30 * s;
        // Only the leg in front bends its knee: at s = 1 the left thigh is at -30 with its shin at
        // 35, and the right thigh is at 30 with a straight knee.
        e[LowerLegL].x = 35 * std::max(0.0f, s);
        e[LowerLegR].x = 35 * std::max(0.0f, -s);
        // Each arm swings against the leg on its own side.
        e[UpperArmL].x = 25 * s;
        e[UpperArmR].x = -25 * s;
        e[LowerArmL].x = e[LowerArmR].x = -15;
        e[Spine].y = 6 * s;
        p.hips.y = 0.03f * lift;
    } else if (state == "Jump") {
        e[UpperLegL].x = e[UpperLegR].x = -50;
        e[LowerLegL].x = e[LowerLegR].x = 70;
        e[UpperArmL].z = -140;
        e[UpperArmR].z = 140;
    } else if (state == "Drive") {
        // Seated: thighs forward, shins down, hands toward the wheel (the IK finishes them).
        e[UpperLegL].x = e[UpperLegR].x = -85;
        e[LowerLegL].x = e[LowerLegR].x = 80;
        e[UpperArmL].x = e[UpperArmR].x = -55;
        e[LowerArmL].x = e[LowerArmR].x = -30;
        p.hips.y = -0.42f;
    } else if (state == "Dance 1") {
        // Hands up, waving, the hips swaying.
        const float s = Wave(t, 1.2f);
        // The equal sign on both sides leans the arms the same way instead of spreading them: at s
        // = 1 the rolls are -140 and 170.
        e[UpperArmL].z = -155 + 15 * s;
        e[UpperArmR].z = 155 + 15 * s;
        e[LowerArmL].z = -25 * s;
        e[LowerArmR].z = -25 * s;
        e[Hips].z = 8 * s;
        e[Spine].z = -14 * s;
        e[Head].z = 10 * s;
        e[UpperLegL].z = -6 * s;
        e[UpperLegR].z = -6 * s;
        p.hips.x = 0.06f * s;
    } else if (state == "Dance 2") {
        // Pointing up and down in turn, bouncing at the knees.
        const float s = Wave(t, 1.0f);
        const float bounce = std::fabs(Wave(t, 1.0f));
        // The arms switch sides as s crosses zero, where bounce is zero too, so the sudden change
        // falls while the knees are straight.
        const bool up = s > 0;
        e[UpperArmR].z = up ? 150 : 30;
        e[UpperArmR].x = up ? -20 : -40;
        e[UpperArmL].z = up ? -30 : -150;
        e[UpperArmL].x = up ? -40 : -20;
        e[UpperLegL].x = e[UpperLegR].x = -25 * bounce;
        e[LowerLegL].x = e[LowerLegR].x = 45 * bounce;
        e[Hips].y = 20 * s;
        e[Head].x = 12 * bounce;
        p.hips.y = -0.1f * bounce;
    } else if (state == "Dance 3") {
        // Arms out, twisting, kicking left and right.
        const float s = Wave(t, 0.8f);
        e[UpperArmL].z = -85;
        e[UpperArmR].z = 85;
        e[LowerArmL].y = 30 * s;
        e[LowerArmR].y = 30 * s;
        e[Hips].y = 35 * s;
        e[Spine].y = -25 * s;
        // The two halves of the wave share out the kicks: the left leg moves while s is positive,
        // the right one while it is negative.
        e[UpperLegL].x = -50 * std::max(0.0f, s);
        e[UpperLegR].x = -50 * std::max(0.0f, -s);
        e[LowerLegL].x = 20 * std::max(0.0f, s);
        e[LowerLegR].x = 20 * std::max(0.0f, -s);
        p.hips.y = 0.04f * std::fabs(s);
    }
    return p;
}

void CharacterPose::Awake() {
    for (int j = 0; j < kJointCount; ++j) joints_[j] = FindDeep(transform(), kJointNames[j]);
    // Taken before any pose is written. LateUpdate adds its offset to this fixed point; adding it
    // to the current position would make the hips drift from frame to frame.
    if (joints_[Hips]) hipsRest_ = joints_[Hips]->LocalPosition();
}

Animator* CharacterPose::Source() const {
    // A disabled animator on the model itself is passed over, which lets the search go on to the
    // parents.
    if (auto* own = GetComponent<Animator>(); own && own->Enabled()) return own;
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
    return nullptr;
}

void CharacterPose::LateUpdate() {
    Animator* animator = Source();
    if (!animator || !animator->Controller()) return;
    const auto& controller = *animator->Controller();
    const AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    const AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
    Pose blended;
    for (const AnimatorStateWeight& w : animator->GetStateWeights(0)) {
        const AnimatorState* state = controller.State(0, w.state);
        if (!state) continue;
        const AnimatorStateInfo& info = w.state == next.index ? next : current;
        // normalizedTime counts lengths of the state, so the product is in seconds: 1.5 in a state
        // of length 2 gives 3.
        const Pose p = StatePose(state->name, info.normalizedTime * state->length);
        // Angles are blended as plain weighted sums of degrees: Idle at 0.75 and Jump at 0.25 put
        // the thighs at 0.25 * -50 = -12.5.
        for (int j = 0; j < kJointCount; ++j) blended.euler[j] += p.euler[j] * w.weight;
        blended.hips += p.hips * w.weight;
    }
    // Every joint found is written, even where its angles are zero, so neither an earlier state
    // nor the IK of the last frame leaves anything behind.
    for (int j = 0; j < kJointCount; ++j)
        if (joints_[j]) joints_[j]->SetLocalRotation(Quaternion::Euler(blended.euler[j]));
    if (joints_[Hips]) joints_[Hips]->SetLocalPosition(hipsRest_ + blended.hips);

    // Knees bend forward, elbows back and out.
    const Vec3 forward = transform().Forward(), right = transform().Right();
    ReachFor(*animator, int(AvatarIKGoal::LeftHand), UpperArmL, LowerArmL, HandL, -forward - right);
    ReachFor(*animator, int(AvatarIKGoal::RightHand), UpperArmR, LowerArmR, HandR,
             -forward + right);
    ReachFor(*animator, int(AvatarIKGoal::LeftFoot), UpperLegL, LowerLegL, FootL, forward);
    ReachFor(*animator, int(AvatarIKGoal::RightFoot), UpperLegR, LowerLegR, FootR, forward);
}

void CharacterPose::ReachFor(Animator& animator, int goalIndex, Joint root, Joint mid, Joint end,
                             const Vec3& bend) {
    const auto goal = static_cast<AvatarIKGoal>(goalIndex);
    const float weight = animator.GetIKPositionWeight(goal);
    Transform *a = joints_[root], *b = joints_[mid], *c = joints_[end];
    // A limb that lacks one of its three joints is skipped whole, its rotation goal included.
    if (!a || !b || !c) return;
    if (weight > 0.0f) {
        const TwoBoneLimb limb{a->Position(), b->Position(), c->Position()};
        const TwoBoneLimb solved =
            SolveTwoBoneIK(limb, animator.GetIKPosition(goal), limb.mid + bend, weight);
        // Swings the upper bone from its old direction to the solved one. The swing multiplies
        // from the left because both directions are in world space.
        a->SetRotation(Quaternion::FromToRotation(limb.mid - limb.root, solved.mid - limb.root) *
                       a->Rotation());
        // Read again because turning the upper bone moves what hangs below it, while limb still
        // holds the positions from before.
        const Vec3 midNow = b->Position();
        b->SetRotation(Quaternion::FromToRotation(c->Position() - midNow, solved.end - midNow) *
                       b->Rotation());
    }
    // Comes last, since the bone turns above would carry the hand or foot out of this rotation. It
    // has its own weight and applies even when the position weight is zero.
    const float turn = animator.GetIKRotationWeight(goal);
    if (turn > 0.0f)
        c->SetRotation(Quaternion::Slerp(c->Rotation(), animator.GetIKRotation(goal), turn));
}

void CharacterPose::Describe(StateWriter& w) const {
    int found = 0;
    for (auto* j : joints_) found += j != nullptr;
    w.Field("joints", found);
}

}  // namespace kemudi
