// Frame-animated lamps, the matrix chaser and the strobe set-up.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/equipment/FrameAnimatedLamp.h"
#include "game/equipment/MatrixLightController.h"
#include "game/equipment/VehicleStrobo.h"

using namespace kemudi;

namespace {

constexpr float kDt = 0.02f;

struct Strobes : ::testing::Test {
    Runtime rt;
    LogCapture log;
    Strobes() { Log::SetConsole(false); }
    ~Strobes() override { Resources::Clear(); }

    void Frames(const std::string& folder, int n) {
        for (int i = 0; i < n; ++i) {
            auto t = std::make_shared<Texture>();
            t->name = folder + " " + std::to_string(i);
            Resources::Add<Texture>(folder + "/" + std::to_string(i), t);
        }
    }
    template <class Lamp>
    Lamp& Make(const char* name, std::shared_ptr<Material> shared = std::make_shared<Material>()) {
        auto& go = GameObject::Create(name);
        go.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(shared));
        return go.AddComponent<Lamp>();
    }
    static std::string Shown(const FrameAnimatedLamp& l) { return l.material->mainTexture->name; }
};

TEST_F(Strobes, FramesFollowTheGameTimeAtTheirRate) {
    Frames("Kanan", 5);
    auto given = std::make_shared<Material>();
    auto& lamp = Make<RetingKanan>("Reting", given);
    rt.Frame(kDt);  // t = 0.02: frame 0
    EXPECT_EQ(Shown(lamp), "Kanan 0");
    // At 10 frames a second each of the five frames shows for 0.1 s; the loop is 0.5 s.
    const char* expect[] = {"Kanan 1", "Kanan 2", "Kanan 3", "Kanan 4", "Kanan 0", "Kanan 1"};
    for (const char* e : expect) {
        rt.Frames(5, kDt);
        EXPECT_EQ(Shown(lamp), e);
    }
    // Its own copy of the material: the material it was given stays as it was.
    EXPECT_NE(lamp.material, given);
    EXPECT_FALSE(given->mainTexture);
}

TEST_F(Strobes, HiddenTheRearStrobeShowsItsFirstFrameAndThePoliceLightKeepsItsLast) {
    Frames("Strobo/StroboBelakang", 4);
    Frames("Strobo/StroboAtas", 4);
    auto& rear = Make<StroboBelakang>("Belakang");
    auto& police = Make<StroboPolisi>("Polisi");
    rt.Frames(6, kDt);  // t = 0.12 at 20 a second: frame 2
    EXPECT_EQ(Shown(rear), "Strobo/StroboBelakang 2");
    EXPECT_EQ(Shown(police), "Strobo/StroboAtas 2");
    rear.gameObject().SetActive(false);
    police.gameObject().SetActive(false);
    EXPECT_EQ(Shown(rear), "Strobo/StroboBelakang 0");
    EXPECT_EQ(Shown(police), "Strobo/StroboAtas 2");
}

TEST_F(Strobes, ThePoliceLightAlternatesRedAndBlueOnTheSharedMaterial) {
    Frames("Strobo/StroboAtas", 2);
    auto shared = std::make_shared<Material>();
    auto& a = Make<StroboPolisi>("A", shared);
    Make<StroboPolisi>("B", shared);
    rt.Frame(kDt);
    EXPECT_EQ(a.material, shared);
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));  // red first
    rt.Frames(10, kDt);
    EXPECT_EQ(shared->color, (Color{0, 0, 1, 1}));
    rt.Frames(10, kDt);
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));
    // A roof strobe on its own material changes colour every 0.2 s.
    Random::Seed(3);
    auto& atas = Make<StroboBelakang>("Atas");
    rt.Frame(kDt);
    const Color first = atas.material->color;
    rt.Frames(10, kDt);
    EXPECT_NE(atas.material->color, first);
}

TEST_F(Strobes, AnEmptyFrameFolderKeepsTheMaterialAndSaysSoOnce) {
    auto look = std::make_shared<Texture>();
    auto mat = std::make_shared<Material>();
    mat->mainTexture = look;
    auto& lamp = Make<StroboDepan>("Depan", mat);
    rt.Frames(200, kDt);  // four reloads of the empty folder
    EXPECT_EQ(lamp.material->mainTexture, look);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(
        "StroboDepan on Depan: no frames in \"Strobo/StroboDepan\"; the lamp keeps its look"));
}

TEST_F(Strobes, TheRearStrobePicksUpNewFramesAtItsNextReload) {
    auto& lamp = Make<StroboBelakang>("Belakang");
    rt.Frame(kDt);
    EXPECT_TRUE(lamp.loadedTextures.empty());
    Frames("Strobo/StroboBelakang", 3);
    rt.Frames(150, kDt);  // 3 s: not yet reloaded (every 4 s)
    EXPECT_TRUE(lamp.loadedTextures.empty());
    rt.Frames(60, kDt);
    EXPECT_EQ(lamp.loadedTextures.size(), 3u);
}

TEST_F(Strobes, TheMatrixChasesItsFourPatternsOneLightAtATime) {
    auto& go = GameObject::Create("MatrixLamp_0");
    go.SetActive(false);
    auto& matrix = go.AddComponent<MatrixLightController>();
    for (int i = 0; i < 9; ++i) {
        auto& cell = GameObject::Create("Sel" + std::to_string(i), &go.transform());
        auto& r = cell.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::make_shared<Material>());
        matrix.lights.emplace_back(&r);
    }
    auto litNow = [&] {
        std::string s;
        for (auto& l : matrix.lights)
            if (l->SharedMaterial()->IsKeywordEnabled("_EMISSION"))
                s += std::to_string(&l - &matrix.lights[0] + 1);
        return s;
    };
    go.SetActive(true);
    std::string seen;
    for (int step = 0; step < 20; ++step) {  // 2 s, sampled in the middle of every 0.1 s
        seen += litNow();
        rt.Frames(5, kDt);
    }
    EXPECT_EQ(seen,
              "13568"
              "24579"
              "13579"
              "24568");
    // Hidden between patterns, it goes on with the next; hidden in the middle of one, it
    // starts that one again, and the light that was on does not stay lit.
    EXPECT_EQ(matrix.currentPatternIndex, 0);
    rt.Frames(7, kDt);  // into the second light of the first pattern
    EXPECT_EQ(litNow(), "3");
    go.SetActive(false);
    EXPECT_EQ(litNow(), "");
    go.SetActive(true);
    EXPECT_EQ(litNow(), "1");
    // Indices outside the list change nothing.
    matrix.TurnOnEmission(9);
    matrix.TurnOnEmission(-1);
    EXPECT_EQ(litNow(), "1");
}

TEST_F(Strobes, GenerateEquipsTheFiveStrobesOnceAndPutsThemOnTheLampLayer) {
    auto& vehicle = GameObject::Create("Bus");
    for (const char* name :
         {"Strobo1_0", "Strobo2_0", "Strobo3_0", "StroboBelakang1_0", "StroboBelakang2_0"}) {
        auto& s = GameObject::Create(name, &vehicle.transform());
        s.SetActive(false);
    }
    vehicle.transform().Find("Strobo2_0")->gameObject().AddComponent<StroboAtas>();
    auto& strobo = vehicle.AddComponent<VehicleStrobo>();
    strobo.Generate();
    strobo.Generate();
    ASSERT_TRUE(strobo.Strobo1_0 && strobo.StroboBelakang2_0);
    EXPECT_EQ(strobo.Strobo1_0->GetComponents<StroboAtas>().size(), 1u);
    EXPECT_EQ(strobo.Strobo1_0->layer, 14);
    EXPECT_EQ(strobo.Strobo2_0->layer, 0);  // it had its lamp already
    EXPECT_TRUE(strobo.StroboBelakang1_0->GetComponent<StroboBelakang>());
    EXPECT_FALSE(strobo.StroboBelakang1_0->GetComponent<StroboAtas>());
}

}  // namespace
