/*
 * Runs a timer round a 49-second cycle and, on each frame, derives the green approach from it and
 * switches the red and green lamp objects to match.
 */
#include "game/traffic/Perempatan.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"

namespace kemudi {

// The intervals include their start and exclude their end: 9.9 gives 1, 10 to just under 13 gives
// 0, and 13 gives 2.
int Perempatan::GreenApproach(float t) {
    if (t < 10.0f) return 1;
    if (t >= 13.0f && t < 23.0f) return 2;
    if (t >= 26.0f && t < 36.0f) return 3;
    if (t >= 39.0f && t < 49.0f) return 4;
    return 0;
}

void Perempatan::Update() {
    timer += Time::DeltaTime();
    // Any overshoot is dropped: a timer of 49.02 becomes 0, and approach 1 turns green on the next
    // frame.
    if (timer >= kCycle) {
        // The frame that ends the cycle keeps the lamps as they are.
        timer = 0.0f;
        return;
    }
    const int green = GreenApproach(timer);
    for (int a = 1; a <= 4; ++a) Set(a, a == green);
}

// Expects approach 1 to 4, as it indexes the arrays with approach - 1. A lamp is touched only when
// its state differs, and an unassigned lamp is skipped.
void Perempatan::Set(int approach, bool green) {
    const Ref<GameObject>* merah[] = {&Merah1, &Merah2, &Merah3, &Merah4};
    const Ref<GameObject>* hijau[] = {&Hijau1, &Hijau2, &Hijau3, &Hijau4};
    if (GameObject* g = hijau[approach - 1]->Get(); g && g->ActiveSelf() != green)
        g->SetActive(green);
    if (GameObject* r = merah[approach - 1]->Get(); r && r->ActiveSelf() == green)
        r->SetActive(!green);
}

void Perempatan::Describe(StateWriter& w) const {
    w.Field("timer", timer);
    int green = 0;
    const Ref<GameObject>* hijau[] = {&Hijau1, &Hijau2, &Hijau3, &Hijau4};
    for (int a = 0; a < 4; ++a)
        if (hijau[a]->Get() && hijau[a]->Get()->ActiveSelf()) green = a + 1;
    w.Field("green", green);
}

}  // namespace kemudi
