// Eyes: the eyelid closes for 0.1 to 0.25 s after 4 to 6 whole seconds open, starts
// afresh when shown again; the pupil stays in its band and settles on each target.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/equipment/Mata.h"

namespace kemudi::test {
namespace {

std::shared_ptr<Mesh> Lid() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    mesh->AddBlendShape({"Tutup", {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}, {}});
    return mesh;
}

TEST(Mata, BlinksShortlyAfterFourToSixSecondsOpen) {
    Log::SetConsole(false);
    Runtime rt;
    Random::Seed(7);
    auto& eye = GameObject::Create("Kelopak");
    auto& skin = eye.AddComponent<SkinnedMeshRenderer>();
    skin.sharedMesh = Lid();
    auto& mata = eye.AddComponent<Mata>();
    const float dt = 0.01f;
    float t = 0, closedSince = -1, openSince = 0;
    int blinks = 0;
    while (t < 60.0f) {
        rt.Frame(dt);
        t += dt;
        const float w = skin.GetBlendShapeWeight(0);
        if (w > 0 && closedSince < 0) {
            closedSince = t;
            const float open = t - openSince;
            EXPECT_GE(open, 4.0f - 0.05f);
            EXPECT_LE(open, 6.0f + 0.3f);
            EXPECT_GE(w, 90.0f);
            EXPECT_LE(w, 99.0f);
        } else if (w == 0 && closedSince >= 0) {
            EXPECT_GE(t - closedSince, 0.1f - 0.02f);
            EXPECT_LE(t - closedSince, 0.25f + 0.02f);
            closedSince = -1;
            openSince = t;
            ++blinks;
        }
    }
    EXPECT_GE(blinks, 8);
    EXPECT_EQ(mata.Blinks(), blinks + (closedSince >= 0 ? 1 : 0));

    // Hidden and shown again: the loop starts afresh with its 3 to 4 s wait.
    eye.SetActive(false);
    eye.SetActive(true);
    skin.SetBlendShapeWeight(0, 0);
    const int before = mata.Blinks();
    for (int i = 0; i < 390; ++i) rt.Frame(dt);  // 3.9 s: the shortest way to a blink is 4 s
    EXPECT_EQ(mata.Blinks(), before);

    LogCapture log;
    GameObject::Create("Bare").AddComponent<Mata>();
    rt.Frame(dt);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST(BolaMata, DriftsInsideItsBandAndSettlesOnEachTarget) {
    Log::SetConsole(false);
    Runtime rt;
    Random::Seed(3);
    auto& pupil = GameObject::Create("BolaMata");
    auto& bola = pupil.AddComponent<BolaMata>();
    rt.Frame(0.02f);
    for (int i = 0; i < 3000; ++i) {
        rt.Frame(0.02f);
        EXPECT_LE(std::abs(pupil.transform().LocalPosition().x), 0.05f + 1e-6f);
        EXPECT_GE(bola.randomTarget, -0.05f);
        EXPECT_LE(bola.randomTarget, 0.05f);
    }
    // With the target held, the gap shrinks by the same factor every frame.
    bola.moveTimer = 100;
    bola.randomTarget = 0.04f;
    const float g0 = 0.04f - pupil.transform().LocalPosition().x;
    rt.Frame(0.02f);
    const float g1 = 0.04f - pupil.transform().LocalPosition().x;
    rt.Frame(0.02f);
    const float g2 = 0.04f - pupil.transform().LocalPosition().x;
    EXPECT_NEAR(g1 / g0, g2 / g1, 1e-3f);
    EXPECT_LT(std::abs(g2), std::abs(g0));
}

}  // namespace
}  // namespace kemudi::test
