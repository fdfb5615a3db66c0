#pragma once
// Cartoon eyes on a vehicle (the "Mata" mod variants): Mata blinks the eyelid at random
// through blend shape 0 of its skinned mesh; BolaMata lets the pupil drift left and right.
// Both run on each device for itself: nothing goes over the network.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class SkinnedMeshRenderer;

class Mata : public Behaviour {
public:
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
    int Blinks() const { return blinks_; }
    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnEnable() override;

private:
    Routine Loop();
    Routine Blink();
    bool started_ = false;
    int blinks_ = 0;
};

class BolaMata : public Behaviour {
public:
    float randomSpeed = 5.0f;
    float randomTarget = 0.0f;
    float moveTimer = 0.0f;
    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    void NewTarget();
};

}  // namespace kemudi
