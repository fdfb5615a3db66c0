/*
 * Ties the emitter to the component lifecycle: construction registers it with the current
 * animation service, destruction unregisters it, and enabling, starting, disabling and stepping
 * become Simulate, Play and Stop calls at the object's pose.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/anim/AnimationService.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

ParticleSystem::ParticleSystem() : service_(AnimationService::Current()) {
    if (service_) service_->Add(*this);
}

ParticleSystem::~ParticleSystem() {
    if (service_) service_->Remove(*this);
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    // Particles appear where the emitter is now, not where it was last simulated.
    Simulate(0.0f, transform().Position(), transform().Rotation());
    // Before HasStarted turns true, Play is left to Start.
    if (HasStarted() && playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::Step(float dt) {
    Simulate(dt, transform().Position(), transform().Rotation());
}

void ParticleSystem::Describe(StateWriter& w) const {
    w.Field("isPlaying", IsPlaying());
    w.Field("particleCount", ParticleCount());
}

}  // namespace kemudi
