#pragma once
// The animator component: runs its controller every frame in the animation phase, calls
// OnAnimatorIK(layer) on the components of its object for each IK layer, and moves the
// object by the states' root motion when applyRootMotion is on. See AnimatorPlayer for
// parameters, states and IK goals. Disabling it freezes the pose where it is.
#include "engine/anim/AnimatorPlayer.h"
#include "engine/core/Component.h"

namespace kemudi {

class AnimationService;

class Animator : public Behaviour, public AnimatorPlayer {
public:
    Animator();
    ~Animator() override;

    void Describe(StateWriter& w) const override;

    // One animation step (the service calls it; tests may too).
    void Step(float dt);

private:
    friend class AnimationService;
    AnimationService* service_ = nullptr;
};

}  // namespace kemudi
