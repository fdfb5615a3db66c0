#pragma once
// Poses a character model's joints from an animator: each state (idle, walk, jump, the
// seated drive, the dances) is a movement of the joints over its time, blended by the
// state weights, and the hands and feet then reach for the animator's IK goals. The
// animator is the model's own while it is enabled (the menu's preview), else the nearest
// one above it (the driver's, in the play scene).
//
// Joints, found by name below the model: Hips, Spine, Head, and per side (.L, .R)
// UpperArm, LowerArm, Hand, UpperLeg, LowerLeg, Foot. A missing joint is left alone.
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

class Animator;

class CharacterPose : public Behaviour {
public:
    enum Joint {
        Hips,
        Spine,
        Head,
        UpperArmL,
        LowerArmL,
        HandL,
        UpperArmR,
        LowerArmR,
        HandR,
        UpperLegL,
        LowerLegL,
        FootL,
        UpperLegR,
        LowerLegR,
        FootR,
        kJointCount
    };
    static const char* const kJointNames[kJointCount];

    struct Pose {
        std::array<Vec3, kJointCount> euler{};  // local pitch, yaw, roll in degrees
        Vec3 hips{0.0f};                        // offset of the hips from where they rest
    };
    // The pose of an animator state `seconds` into it (an unknown state stands at rest).
    static Pose StatePose(std::string_view state, float seconds);

    // The animator in use this frame.
    Animator* Source() const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void ReachFor(Animator& animator, int goal, Joint root, Joint mid, Joint end, const Vec3& bend);
    std::array<Transform*, kJointCount> joints_{};
    Vec3 hipsRest_{0.0f};
};

}  // namespace kemudi
