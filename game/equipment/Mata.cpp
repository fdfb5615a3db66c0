/*
 * Runs two separate random movements: a routine that closes and reopens a blend shape, and a
 * per-frame drift of a local x position. Loop awaits each Blink to its end, so blinks within it
 * follow one another. BolaMata uses no routine: Update counts moveTimer down and NewTarget draws
 * the next goal.
 */
#include "game/equipment/Mata.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace kemudi {

void Mata::Start() {
    skinnedMeshRenderer = GetComponent<SkinnedMeshRenderer>();
    // Tells OnEnable that Start has run, so a first showing does not launch a second Loop.
    started_ = true;
    if (!skinnedMeshRenderer) {
        Log::Warning("Mata: SkinnedMeshRenderer tidak ditemukan!");
        return;
    }
    StartRoutine(Loop());
}

// Shown again after being hidden, the eye starts afresh (hiding stopped its routines).
void Mata::OnEnable() {
    if (started_ && skinnedMeshRenderer) StartRoutine(Loop());
}

Routine Mata::Loop() {
    for (;;) {
        co_await Seconds{static_cast<float>(Random::Range(3, 5))};
        co_await Blink();
    }
}

Routine Mata::Blink() {
    // Adds to the pause in Loop, so the eye stays open for at least 3 + 1 = 4 s between blinks.
    co_await Seconds{static_cast<float>(Random::Range(1, 3))};
    if (skinnedMeshRenderer)
        skinnedMeshRenderer->SetBlendShapeWeight(0, static_cast<float>(Random::Range(90, 100)));
    ++blinks_;
    co_await Seconds{Random::Range(0.1f, 0.25f)};
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(0, 0.0f);
}

void Mata::Describe(StateWriter& w) const {
    w.Field("blinks", blinks_);
    w.Field("closed", skinnedMeshRenderer ? skinnedMeshRenderer->GetBlendShapeWeight(0) : 0.0f);
}

void BolaMata::Start() { NewTarget(); }

void BolaMata::NewTarget() {
    randomTarget = Random::Range(-0.05f, 0.05f);
    randomSpeed = Random::Range(4.0f, 6.0f);
    moveTimer = Random::Range(1.0f, 3.0f);
}

void BolaMata::Update() {
    moveTimer -= Time::DeltaTime();
    if (moveTimer <= 0.0f) NewTarget();
    Vec3 p = transform().LocalPosition();
    // Covers a fraction of the remaining distance: at speed 5 and a 0.02 s frame it is 0.1, so
    // from 0 towards 0.05 the first step is 0.005. The clamp makes a long frame land on the
    // target, not beyond it.
    p.x += (randomTarget - p.x) * std::clamp(Time::DeltaTime() * randomSpeed, 0.0f, 1.0f);
    transform().SetLocalPosition(p);
}

void BolaMata::Describe(StateWriter& w) const {
    w.Field("randomTarget", randomTarget);
    w.Field("x", transform().LocalPosition().x);
}

}  // namespace kemudi
