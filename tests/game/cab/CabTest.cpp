// The cab's instruments and glass: the telltales and needles follow the vehicle, the
// wiper arms sweep and park, and the drops on the windscreen gather in the rain and go
// with each stroke.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/cab/Dashboard.h"
#include "game/cab/WindscreenRain.h"
#include "game/equipment/VehicleLamp.h"
#include "game/equipment/VehicleWiper.h"
#include "game/equipment/WiperMotion.h"
#include "game/weather/DayCycle.h"
#include "net/views/NetworkView.h"

using namespace kemudi;

namespace {

struct Cab : ::testing::Test {
    Runtime rt;
    GameObject* vehicle = nullptr;
    VehicleController* vc = nullptr;
    VehicleLamp* lamp = nullptr;
    Dashboard* dash = nullptr;
    GameObject* telltale[6] = {};

    void SetUp() override {
        Log::SetConsole(false);
        Prefs::SetString("GameType", "Offline");
        auto& v = GameObject::Create("Van");
        v.SetActive(false);
        vehicle = &v;
        vc = &BuildVehicle(v, VehicleSetup::Van());
        v.AddComponent<net::NetworkView>();
        for (const char* name :
             {"HeadLamp", "RearLamp", "ReverseLamp", "TurnSignalLeft", "TurnSignalRight"})
            GameObject::Create(name, &v.transform())
                .AddComponent<MeshRenderer>()
                .SetSharedMaterial(std::make_shared<Material>());
        lamp = &v.AddComponent<VehicleLamp>();
        lamp->Generate();
        dash = &v.AddComponent<Dashboard>();
        dash->vehicle = vc;
        for (auto& t : telltale) {
            t = &GameObject::Create("Telltale", &v.transform());
            t->SetActive(false);
        }
        dash->telltaleLeft = telltale[0];
        dash->telltaleRight = telltale[1];
        dash->telltaleHazard = telltale[2];
        dash->telltaleHighBeam = telltale[3];
        dash->telltaleHandbrake = telltale[4];
        dash->telltaleLamps = telltale[5];
        dash->needleSpeed = GameObject::Create("Needle", &v.transform());
        v.SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60.0f);
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (auto* t : telltale) out.push_back(t->ActiveSelf());
        return out;
    }
};

TEST_F(Cab, TelltalesFollowTheLampsAndTheHandbrake) {
    Frames(2);
    EXPECT_EQ(Shown(), std::vector<bool>(6, false));

    lamp->RPC_Lampu();
    lamp->RPC_SignalLeft();
    Frames(2);  // the first half of a blink: the left signal is lit
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, false, true}));
    Frames(24);  // 0.4 s on: in the dark half the telltale is dark with the lamp
    EXPECT_FALSE(telltale[0]->ActiveSelf());

    lamp->RPC_Hazard();  // hazard replaces the signal; both sides blink with it
    Frames(2);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false, true}));

    lamp->RPC_Hazard();
    lamp->RPC_Lampu();
    vc->SetInputs(0, 0, 0, 1);
    Frames(40);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false, true, false}));

    // The high beam telltale shows its light when the vehicle has one.
    auto& beam = GameObject::Create("HighBeam", &vehicle->transform());
    dash->highBeam = beam;
    Frames(1);
    EXPECT_TRUE(telltale[3]->ActiveSelf());
    beam.SetActive(false);
    Frames(1);
    EXPECT_FALSE(telltale[3]->ActiveSelf());
}

TEST_F(Cab, TheSpeedNeedleShowsTrueKilometresAnHour) {
    auto& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = Vec3(500, 1, 500);
    vc->SetInputs(0, 1, 0, 0);
    Frames(240);
    const float ms = std::fabs(vc->ForwardSpeed());
    ASSERT_GT(ms, 3.0f);
    EXPECT_NEAR(dash->speedKmh, ms * 3.6f, 0.5f);
    // 0 at +135 degrees, full scale (120 here) at -135: linear between.
    const float expected = 135.0f - 270.0f * std::min(ms * 3.6f / dash->maxSpeedKmh, 1.0f);
    EXPECT_NEAR(dash->needleSpeed->transform().LocalEulerAngles().z,
                expected < 0 ? expected + 360.0f : expected, 1.0f);
}

TEST(Wipers, SweepWhileRunningAndParkWhenSwitchedOff) {
    Log::SetConsole(false);
    Runtime rt;
    auto& v = GameObject::Create("Bus");
    v.SetActive(false);  // as a template: the fields are set before it wakes
    auto& pivot = GameObject::Create("Wiper", &v.transform());
    auto& left = GameObject::Create("wiper-kiri", &pivot.transform());
    auto& sound = GameObject::Create("wiper_Suara", &v.transform());
    auto& w = v.AddComponent<VehicleWiper>();
    w.WiperKiri = left;
    w.SuaraWiper = sound;
    auto& motion = v.AddComponent<WiperMotion>();
    auto& drops = GameObject::Create("Drops", &v.transform()).AddComponent<MeshRenderer>();
    drops.SetSharedMaterial(std::make_shared<Material>("Unlit/Transparent"));
    auto& rain = v.AddComponent<WindscreenRain>();
    rain.drops = &drops;
    v.SetActive(true);
    auto& day = GameObject::Create("DayCycle").AddComponent<DayCycle>();
    day.SetRain(true);
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60.0f);
    };
    step(1);  // the sound object was hidden on waking: the wipers are off
    EXPECT_FALSE(motion.Running());

    step(6 * 60);  // six seconds of rain on a still windscreen: covered
    EXPECT_FLOAT_EQ(rain.cover, 1.0f);
    EXPECT_TRUE(drops.Enabled());
    EXPECT_NEAR(drops.SharedMaterial()->color.a, 1.0f, 0.03f);

    sound.SetActive(true);  // switched on
    float most = 0;
    for (int i = 0; i < 42; ++i) {  // half a stroke: out to the far side of the glass
        step(1);
        most = std::max(most, motion.Angle());
    }
    EXPECT_NEAR(most, motion.sweepAngle, 1.0f);
    EXPECT_LT(rain.cover, 0.05f);  // the stroke took the drops

    sound.SetActive(false);  // off mid-stroke: it comes back down and parks
    step(60);
    EXPECT_EQ(motion.phase, 0.0f);
    EXPECT_NEAR(left.transform().LocalEulerAngles().z, 0.0f, 1e-3f);
    EXPECT_EQ(motion.strokes, 1);

    day.SetRain(false);  // after the rain the glass dries and the layer goes
    step(10 * 60);
    EXPECT_FALSE(drops.Enabled());
}

}  // namespace
