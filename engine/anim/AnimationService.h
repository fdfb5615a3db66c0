#pragma once
// Steps every enabled Animator and ParticleSystem in the frame's animation phase (after
// Update, before LateUpdate), in creation order, with the scaled frame time. Renderers
// read the particle systems through Systems().
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi {

class Animator;
class ParticleSystem;

class AnimationService : public Service {
public:
    ~AnimationService() override;

    void Animate(float dt) override;

    const std::vector<Animator*>& Animators() const { return animators_; }
    const std::vector<ParticleSystem*>& Systems() const { return systems_; }

    // Called by the components themselves.
    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(ParticleSystem& p);
    void Remove(ParticleSystem& p);

    // The current runtime's service (created on first use), or null without a runtime.
    static AnimationService* Current();

private:
    std::vector<Animator*> animators_;
    std::vector<ParticleSystem*> systems_;
    bool compact_ = false;  // entries removed while stepping are nulled, then dropped
    bool stepping_ = false;
};

}  // namespace kemudi
