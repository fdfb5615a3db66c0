/*
 * Checks the timing of a four-way traffic light and how its lamps follow it. GreenApproach, a
 * static function from time to the approach that has green, is tested alone with a table. The
 * other tests build a Crossing, set its timer, run frames and read the lamps back as one number
 * through Green.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/traffic/Perempatan.h"

using namespace kemudi;

namespace {

struct Crossing {
    Perempatan* lights = nullptr;
    GameObject* merah[4] = {};
    GameObject* hijau[4] = {};

    Crossing() {
        auto& go = GameObject::Create("Perempatan");
        lights = &go.AddComponent<Perempatan>();
        // Tables of pointers to the eight separate fields, so that the loop can create and assign
        // the lamps by index.
        Ref<GameObject>* m[] = {&lights->Merah1, &lights->Merah2, &lights->Merah3, &lights->Merah4};
        Ref<GameObject>* h[] = {&lights->Hijau1, &lights->Hijau2, &lights->Hijau3, &lights->Hijau4};
        for (int a = 0; a < 4; ++a) {
            merah[a] = &GameObject::Create("Merah" + std::to_string(a + 1), &go.transform());
            hijau[a] = &GameObject::Create("Hijau" + std::to_string(a + 1), &go.transform());
            *m[a] = merah[a];
            *h[a] = hijau[a];
        }
    }
    // The approach shown green (0: all red); -1 when the lamps disagree.
    int Green() const {
        int green = 0;
        for (int a = 0; a < 4; ++a) {
            // Each approach must show exactly one of its two lamps; both on or both off counts as
            // a disagreement.
            if (hijau[a]->ActiveSelf() == merah[a]->ActiveSelf()) return -1;
            if (hijau[a]->ActiveSelf()) {
                if (green) return -1;
                green = a + 1;
            }
        }
        return green;
    }
};

}  // namespace

TEST(Perempatan, PhasesByTimer) {
    struct Case {
        float t;
        int green;
    };
    // Each approach has 10 s of green and then 3 s of red for all, so approach n starts at 13 * (n
    // - 1). A boundary belongs to the phase it opens: 10.0 is already red and 13.0 already green.
    const Case cases[] = {{0.0f, 1},   {9.99f, 1},  {10.0f, 0},  {12.99f, 0}, {13.0f, 2},
                          {22.99f, 2}, {23.0f, 0},  {25.99f, 0}, {26.0f, 3},  {35.99f, 3},
                          {36.0f, 0},  {38.99f, 0}, {39.0f, 4},  {48.99f, 4}, {49.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(Perempatan::GreenApproach(c.t), c.green) << c.t;
}

TEST(Perempatan, LampsFollowTheTimerEveryFrame) {
    Runtime rt;
    Crossing x;
    rt.Frame(0.5f);
    EXPECT_EQ(x.Green(), 1);
    // The frame adds its 0.5 s before the lamps are set, so they show 11.5, inside the red gap
    // from 10 to 13.
    x.lights->timer = 11.0f;
    rt.Frame(0.5f);
    EXPECT_EQ(x.Green(), 0);
    x.lights->timer = 30.0f;
    rt.Frame(0.5f);
    EXPECT_EQ(x.Green(), 3);
}

TEST(Perempatan, FrameReaching49KeepsTheLampsAndRestarts) {
    Runtime rt;
    Crossing x;
    // 48.5 and steps of 0.25 are exact in binary, so the second frame lands on 49 precisely,
    // without rounding.
    x.lights->timer = 48.5f;
    rt.Frame(0.25f);  // 48.75: approach 4
    EXPECT_EQ(x.Green(), 4);
    rt.Frame(0.25f);  // 49.0: unchanged, restart
    // GreenApproach gives 0 for 49, yet approach 4 stays lit: the frame that reaches 49 only
    // resets the timer, and the lamps change one frame later.
    EXPECT_EQ(x.Green(), 4);
    EXPECT_EQ(x.lights->timer, 0.0f);
    rt.Frame(0.25f);
    EXPECT_EQ(x.Green(), 1);
    EXPECT_FLOAT_EQ(x.lights->timer, 0.25f);
}
