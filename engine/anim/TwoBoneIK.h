#pragma once
// Two-bone limb solver for IK goals (arm: shoulder, elbow, hand; leg: hip, knee, foot):
// moves the middle and end joints so that the end reaches the goal, or points straight
// at it when it is out of reach, bending toward a hint (the elbow or knee direction).
// Bone lengths never change. A skinned renderer turns the joint positions into bone
// rotations; the goal's rotation is applied to the end bone as it is.
#include "engine/math/Math.h"

namespace kemudi {

struct TwoBoneLimb {
    Vec3 root, mid, end;
};

// weight 0 leaves the limb as it is, 1 reaches the goal; values between blend the goal
// from the end's current position.
TwoBoneLimb SolveTwoBoneIK(const TwoBoneLimb& limb, const Vec3& goal, const Vec3& hint,
                           float weight = 1.0f);

}  // namespace kemudi
