// What every drivable vehicle carries for its equipment, and the horn clips: each tune
// its own, and none of them a buzzer.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/equipment/EquipmentContent.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/equipment/FrameAnimatedLamp.h"
#include "game/equipment/MatrixLightController.h"
#include "game/equipment/TeloletManager.h"
#include "game/equipment/VehicleLamp.h"
#include "game/equipment/VehicleWiper.h"

using namespace kemudi;

namespace {

// Registers the equipment and vehicle content anew for each test, within that test's own Runtime.
struct EquipmentContent : ::testing::Test {
    Runtime rt;
    EquipmentContent() {
        Log::SetConsole(false);
        content::RegisterEquipmentContent();
        content::RegisterVehicleTemplates();
    }
    // This body runs before rt is destroyed, so the resources are cleared while the runtime still
    // exists.
    ~EquipmentContent() override { Resources::Clear(); }
};

// Builds the vehicles one at a time and checks that the references their equipment needs are
// filled in. An ASSERT that fails ends the whole test, so later vehicles are not looked at; an
// EXPECT lets the loop go on.
TEST_F(EquipmentContent, EveryVehicleHasItsLampsHornsWipersAndAnimatedVariants) {
    for (const std::string& name : content::VehicleTemplateNames()) {
        SCOPED_TRACE(name);
        GameObject* v = Instantiate(name);
        ASSERT_TRUE(v);
        const auto& lamp = v->Get<VehicleLamp>();
        // The five lamps must exist, sit on layer 14 and start unlit, which is read from the
        // emission keyword of their material.
        for (const Ref<Renderer>* r : {&lamp.HeadLamp, &lamp.RearLamp, &lamp.ReverseLamp,
                                       &lamp.TurnSignalLeft, &lamp.TurnSignalRight}) {
            ASSERT_TRUE(*r);
            EXPECT_EQ((*r)->gameObject().layer, 14);
            EXPECT_FALSE((*r)->SharedMaterial()->IsKeywordEnabled("_EMISSION"));
        }
        EXPECT_TRUE(lamp.audioSource && lamp.hornClip && lamp.brakeClip && lamp.signalClip &&
                    lamp.reverseClip);
        ASSERT_TRUE(lamp.LampFlare);
        EXPECT_FALSE(lamp.LampFlare->ActiveSelf());

        const auto& horns = v->Get<TeloletManager>();
        // These counts add up to the 16 clips that the horn tune test expects: 4 + 6 + 6.
        EXPECT_EQ(horns.sirene.size(), 4u);
        EXPECT_EQ(horns.teloletV3.size(), 6u);
        EXPECT_EQ(horns.teloletV4.size(), 6u);
        EXPECT_NE(horns.audioSource.Get(),
                  lamp.audioSource.Get());  // a horn never cuts the beeper off

        const auto& wiper = v->Get<VehicleWiper>();
        EXPECT_TRUE(wiper.Wiper && wiper.WiperKiri && wiper.WiperKanan && wiper.SuaraWiper);

        Transform* matrix = v->transform().Find("Mods/MatrixLamp_0");
        ASSERT_TRUE(matrix);
        EXPECT_EQ(matrix->gameObject().Get<MatrixLightController>().lights.size(), 9u);
        Transform* strobe = v->transform().Find("Mods/Strobo1_0");
        ASSERT_TRUE(strobe);
        EXPECT_FALSE(strobe->gameObject().GetComponentsInChildren<StroboPolisi>(true).empty());
        // The vehicle is destroyed and a frame run before the next one is built, so the checks
        // deal with one vehicle at a time.
        Destroy(*v);
        rt.Frame(0.02f);
    }
    // These textures are looked up by folder and not through a vehicle, so one check after the
    // loop is enough.
    for (const char* folder :
         {"Kanan", "Strobo/StroboAtas", "Strobo/StroboBelakang", "Strobo/StroboDepan"})
        EXPECT_FALSE(Resources::List<Texture>(folder).empty()) << folder;
}

// Each side's running strip shows while that side (or the hazard) signals, and its
// frames run on its own copy of the material.
TEST_F(EquipmentContent, SignalStripsRunWhileTheirSideSignals) {
    for (const std::string& name : content::VehicleTemplateNames()) {
        SCOPED_TRACE(name);
        GameObject* v = Instantiate(name);
        ASSERT_TRUE(v);
        Transform* left = v->transform().Find("Lamps/RetingKiri");
        Transform* right = v->transform().Find("Lamps/RetingKanan");
        ASSERT_TRUE(left && right);
        ASSERT_TRUE(left->gameObject().GetComponent<RetingKiri>());
        ASSERT_TRUE(right->gameObject().GetComponent<RetingKanan>());
        EXPECT_EQ(left->gameObject().layer, 14);
        // Left first, then right, read afresh at each call.
        auto shown = [&] {
            return std::pair{left->gameObject().ActiveSelf(), right->gameObject().ActiveSelf()};
        };
        auto& lamp = v->Get<VehicleLamp>();
        // One frame at rest first, to show that both strips are hidden before anything signals.
        rt.Frame(0.02f);
        EXPECT_EQ(shown(), std::pair(false, false));

        lamp.RPC_SignalLeft();
        std::set<std::string> frames;
        // 30 frames of 0.02 s make 0.6 s. At ten pictures a second that is about six steps, enough
        // to go through five pictures; the set counts a repeated one once.
        for (int i = 0; i < 30; ++i) {
            rt.Frame(0.02f);
            // Fetched again in every frame, so the check follows the material the renderer has at
            // that moment.
            const auto& m = left->gameObject().Get<Renderer>().SharedMaterial();
            if (m->mainTexture) frames.insert(m->mainTexture->name);
        }
        EXPECT_EQ(shown(), std::pair(true, false));
        EXPECT_EQ(frames.size(), 5u);  // the whole "Kanan" run in 0.6 s at ten frames a second
        // Compares the material objects, not their looks: with a shared one, the left strip's
        // frames would show on the right as well.
        EXPECT_NE(left->gameObject().Get<Renderer>().SharedMaterial(),
                  right->gameObject().Get<Renderer>().SharedMaterial());

        // Pressed while the left signal is still on: the hazard adds the right side, and the
        // second press puts out both, so the left signal does not come back.
        lamp.RPC_Hazard();
        rt.Frame(0.02f);
        EXPECT_EQ(shown(), std::pair(true, true));
        lamp.RPC_Hazard();
        rt.Frame(0.02f);
        EXPECT_EQ(shown(), std::pair(false, false));
        Destroy(*v);
        rt.Frame(0.02f);
    }
}

// Compares clips by their samples, so a tune copied under another name is caught, and then judges
// the shape of the wave by its peak against its RMS.
TEST_F(EquipmentContent, HornTunesAreAllDifferentAndSoundLikeHornsNotBuzzers) {
    std::set<std::vector<float>> seen;
    for (const char* folder : {"Sirene", "V3", "V4"})
        for (const auto& clip : Resources::LoadAll<AudioClip>(folder)) {
            SCOPED_TRACE(clip->name());
            const auto data = clip->data();
            ASSERT_GT(clip->length(), 1.0f);
            // insert reports false when an equal run of samples is already in the set.
            EXPECT_TRUE(seen.insert(std::vector<float>(data.begin(), data.end())).second);
            // A square wave sits at its peak all the time (peak / RMS = 1); brass and a
            // siren sweep have a crest well above that. Nothing clips either.
            double sum = 0;
            float peak = 0;
            for (float s : data) {
                // Summed as double, since adding many small squares in float would lose precision.
                sum += double(s) * s;
                peak = std::max(peak, std::fabs(s));
            }
            const double rms = std::sqrt(sum / data.size());
            EXPECT_LT(peak, 0.95f);
            // A sine with peak 0.8 has an RMS of about 0.566 and a ratio of 1.41, which passes; a
            // square wave of the same height gives 1 and fails.
            EXPECT_GT(peak / rms, 1.3);
        }
    // Also catches an empty or missing folder, for which the loop above would check nothing.
    EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
