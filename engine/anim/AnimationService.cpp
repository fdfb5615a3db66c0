/*
 * Keeps plain pointers to the live animators and particle systems, which add and remove
 * themselves, and steps the enabled ones each frame, all animators before the particle systems.
 * Removal during a step only nulls the entry, so the running loops keep their indices; the lists
 * are compacted afterwards.
 */
#include "engine/anim/AnimationService.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"

namespace kemudi {

namespace {
template <class T> void Drop(std::vector<T*>& list, T& item, bool stepping, bool& compact) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end()) return;
    if (stepping) {
        *it = nullptr;
        compact = true;
    } else {
        // Outside a step the entry is erased at once, which keeps the rest in creation order.
        list.erase(it);
    }
}
}  // namespace

AnimationService::~AnimationService() {
    // Components that outlive the service must forget it, or their destructors would call Remove
    // on a dead object.
    for (auto* a : animators_)
        if (a) a->service_ = nullptr;
    for (auto* p : systems_)
        if (p) p->service_ = nullptr;
}

AnimationService* AnimationService::Current() {
    return Runtime::Exists() ? &Runtime::Current().Get<AnimationService>() : nullptr;
}

void AnimationService::Add(Animator& a) { animators_.push_back(&a); }
void AnimationService::Remove(Animator& a) { Drop(animators_, a, stepping_, compact_); }
void AnimationService::Add(ParticleSystem& p) { systems_.push_back(&p); }
void AnimationService::Remove(ParticleSystem& p) { Drop(systems_, p, stepping_, compact_); }

void AnimationService::Animate(float dt) {
    stepping_ = true;
    // Components made during the step (an IK callback instantiating something) wait for
    // the next frame.
    const std::size_t animators = animators_.size(), systems = systems_.size();
    for (std::size_t i = 0; i < animators; ++i)
        if (Animator* a = animators_[i]; a && a->IsActiveAndEnabled()) a->Step(dt);
    for (std::size_t i = 0; i < systems; ++i)
        if (ParticleSystem* p = systems_[i]; p && p->IsActiveAndEnabled()) p->Step(dt);
    stepping_ = false;
    if (compact_) {
        std::erase(animators_, nullptr);
        std::erase(systems_, nullptr);
        compact_ = false;
    }
}

}  // namespace kemudi
