// The lamp panel of the play screen and the colour-switching images it drives.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/equipment/ColorImg.h"
#include "game/equipment/LampController.h"

using namespace kemudi;

namespace {

// Drives a lamp controller through its button methods and checks the result in three places: the
// name of the material each renderer wears, the active flag of the beam objects and the colour of
// the interface images. Each test gets a fresh runtime and a fully wired panel from the fixture,
// while the main-lamp flag is static and has to be reset around every test. Presses act within the
// call, so most checks follow at once; frames are run only where blinking needs time to pass.
constexpr Color kIdle{0.5f, 0.5f, 0.5f, 1};

struct Panel : ::testing::Test {
    // Declared first, so it is built before the other members and destroyed after them.
    Runtime rt;
    LampController* lamps = nullptr;
    std::shared_ptr<Material> mati = Named("Mati"), kuning = Named("Kuning"),
                              putih = Named("Putih"), merah = Named("Merah");

    static std::shared_ptr<Material> Named(const char* n) {
        auto m = std::make_shared<Material>();
        m->name = n;
        return m;
    }
    template <class T> T& Make(const char* name) {
        return GameObject::Create(name).AddComponent<T>();
    }

    Panel() {
        Log::SetConsole(false);
        SceneManager::Register("Play", [](Scene&) {});
        SceneManager::Load("Play");
        rt.Frame(0.02f);
        lamps = &Make<LampController>("LampController");
        lamps->LampuMati = mati;
        lamps->LampuKuning = kuning;
        lamps->LampuPutih = putih;
        lamps->LampuMerah = merah;
        // Walks pointers to the fields so each gets its own renderer. All seven objects share one
        // name, so the tests tell them apart by field.
        for (auto* r : {&lamps->LampuDepan, &lamps->LampuBelakang, &lamps->LampuBelakangG,
                        &lamps->LampuRetingKiri, &lamps->LampuRetingKiriG, &lamps->LampuRetingKanan,
                        &lamps->LampuRetingKananG})
            *r = &Make<MeshRenderer>("Lamp");
        lamps->LampuNyalaDepan = &GameObject::Create("LampuNyalaDepan");
        lamps->LampuJauh = &GameObject::Create("LampuJauh");
        lamps->IndRetingKiri = &Make<Image>("IndRetingKiri");
        lamps->IndRetingKiri->color = kIdle;
        lamps->IndRetingKanan = &Make<Image>("IndRetingKanan");
        lamps->IndRetingKanan->color = kIdle;
        // The first frame since the controller was added; by now every field above is set, so no
        // frame runs on a half-wired panel.
        rt.Frame(0.02f);
        LampController::LampuOn = false;
    }
    // The flag is static and outlives the fixture, so a test that leaves the lamps on would
    // otherwise pass that state on.
    ~Panel() override { LampController::LampuOn = false; }
    // Gives an empty string for a renderer without a material, so a mismatch fails the comparison
    // instead of dereferencing null.
    static std::string Wears(const Ref<Renderer>& r) {
        return r->SharedMaterial() ? r->SharedMaterial()->name : "";
    }
};

TEST_F(Panel, ReleasingTheHighBeamReturnsTheFrontLampsToWhatTheMainLampsSay) {
    lamps->TombolLampuJauh();
    EXPECT_TRUE(lamps->LampuJauh->ActiveSelf());
    lamps->TombolLampuJauhMati();
    EXPECT_EQ(Wears(lamps->LampuDepan), "Mati");
    EXPECT_FALSE(lamps->LampuJauh->ActiveSelf());

    // Same press and release, now with the main lamps on: the front lamps must end at Putih
    // instead of Mati.
    lamps->TombolLampuUtama();
    lamps->TombolLampuJauh();
    EXPECT_FALSE(lamps->LampuNyalaDepan->ActiveSelf());  // the high beam takes over
    lamps->TombolLampuJauhMati();
    EXPECT_EQ(Wears(lamps->LampuDepan), "Putih");
    EXPECT_TRUE(lamps->LampuNyalaDepan->ActiveSelf());
    // Brake and reverse fall back to the tail lamp while the lamps are on.
    lamps->TombolLampuMundur();
    EXPECT_EQ(Wears(lamps->LampuBelakang), "Putih");
    lamps->TombolLampuMundurMati();
    EXPECT_EQ(Wears(lamps->LampuBelakang), "Merah");
    // No brake press came before, so the release alone must leave this lamp at Merah.
    lamps->TombolLampuRemMati();
    EXPECT_EQ(Wears(lamps->LampuBelakangG), "Merah");
}

TEST_F(Panel, TheSignalLampsStayYellowWhileOnlyTheIconBlinksAndTheHazardTakesOver) {
    lamps->TombolLampuKiri();
    EXPECT_EQ(Wears(lamps->LampuRetingKiri), "Kuning");
    EXPECT_EQ(lamps->IndRetingKiri->color, lamps->yellowColor);
    rt.Frames(15, 0.02f);  // 0.3 s: in the dark half of the icon's blink
    EXPECT_EQ(lamps->IndRetingKiri->color, kIdle);
    EXPECT_EQ(Wears(lamps->LampuRetingKiri), "Kuning");

    lamps->TombolLampuHazard();
    EXPECT_FALSE(lamps->isKiri);
    for (auto* r : {&lamps->LampuRetingKiri, &lamps->LampuRetingKananG})
        EXPECT_EQ(Wears(*r), "Kuning");
    EXPECT_EQ(lamps->IndRetingKanan->color, lamps->yellowColor);
    lamps->TombolLampuHazard();
    // 25 frames of 0.02 s make 0.5 s; the icons need not be grey at the moment of the press.
    rt.Frames(25, 0.02f);
    EXPECT_EQ(lamps->IndRetingKiri->color, kIdle);
    EXPECT_EQ(lamps->IndRetingKanan->color, kIdle);
    EXPECT_EQ(Wears(lamps->LampuRetingKanan), "Mati");
}

TEST_F(Panel, MainLampsSwitchEveryColourImageOfTheScene) {
    auto& img = Make<Image>("Icon");
    // Added after the fixture's frames and never handed to the controller, yet the main-lamp press
    // must reach it.
    auto& c = img.gameObject().AddComponent<ColorImg>();
    c.colors = {{1, 1, 1, 1}, {0, 1, 0, 1}};
    lamps->TombolLampuUtama();
    EXPECT_TRUE(LampController::LampuOn);
    EXPECT_EQ(img.color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(c.indexColor, 1);
    c.setColor(2);  // no third colour: nothing changes
    EXPECT_EQ(c.indexColor, 1);
    EXPECT_EQ(img.color, (Color{0, 1, 0, 1}));
    // With two colours, index 1 goes back to index 0, white.
    c.toogleColor();
    EXPECT_EQ(img.color, (Color{1, 1, 1, 1}));
    c.isActive = false;
    // While inactive the toggle is ignored: the index stays 0, where an active one would move to
    // 1.
    c.toogleColor();
    EXPECT_EQ(c.indexColor, 0);
}

}  // namespace
