#pragma once
// The particle component: simulates at its object's world pose every frame in the
// animation phase. See ParticleEmitter for the settings. Switching the object off stops
// the system and clears its particles.
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/Component.h"

namespace kemudi {

class AnimationService;

class ParticleSystem : public Behaviour, public ParticleEmitter {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Starts on the first frame and whenever the object becomes active again.
    bool playOnAwake = true;

    void Describe(StateWriter& w) const override;

    // One simulation step at the object's pose (the service calls it; tests may too).
    void Step(float dt);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationService;
    AnimationService* service_ = nullptr;
};

}  // namespace kemudi
