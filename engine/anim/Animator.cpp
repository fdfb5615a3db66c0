/*
 * Registers with the current runtime's service for its whole life, enabled or not, and leaves it
 * on destruction. Without a runtime it stays unregistered, and Step must be called directly.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationService.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

Animator::Animator() : service_(AnimationService::Current()) {
    if (service_) service_->Add(*this);
}

Animator::~Animator() {
    if (service_) service_->Remove(*this);
}

void Animator::Step(float dt) {
    GameObject& go = gameObject();
    Advance(dt, [&go](int layer) {
        // Copy first: an IK hook may add components.
        std::vector<Component*> targets;
        for (auto& c : go.Components()) targets.push_back(c.get());
        // The flags are tested just before each call, so a hook that disables or destroys a later
        // component also stops that one's call.
        for (Component* c : targets)
            if (c->Enabled() && !c->DestroyRequested()) c->SendAnimatorIK(layer);
    });
    if (applyRootMotion) {
        Transform& t = transform();
        const Vec3 move = deltaPosition();
        // Moves before turning, so the local offset is applied along the heading held before this
        // step's yaw.
        if (move != Vec3(0)) t.SetPosition(t.Position() + t.TransformDirection(move));
        if (deltaYaw() != 0.0f) t.Rotate(Vec3(0, deltaYaw(), 0));
    }
}

void Animator::Describe(StateWriter& w) const {
    w.Field("enabled", Enabled());
    w.Field("state", GetCurrentStateName(0));
    w.Field("normalizedTime", GetCurrentAnimatorStateInfo(0).normalizedTime);
    w.Field("applyRootMotion", applyRootMotion);
}

}  // namespace kemudi
