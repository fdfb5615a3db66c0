// The instruments and feedback of the drive: the engine sound model, the speed gauge
// and the transmission buttons.
#include <vector>

#include "DrivingFixture.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/driving/SpeedoMeter.h"
#include "game/driving/Transmission.h"
#include "game/driving/VehicleAudio.h"
#include "game/settings/SoundManager.h"

namespace kemudi::test {
namespace {

std::shared_ptr<AudioClip> Tone(const char* name, float seconds = 0.5f) {
    return AudioClip::Create(name, std::vector<float>(std::size_t(seconds * 48000), 0.1f), 1,
                             48000);
}

TEST(EngineAudioModel, GearBandsAndTargetEngineSpeed) {
    EngineAudio engine;
    // With a ratio of 1 the wheel speed is the engine-side speed x itself.
    engine.wheelsToEngineRatio = 1.0f;
    struct Case {
        float x;
        int gear;
        float target;
    };
    const Case cases[] = {
        {0.5f, 0, 600.5f},  {-0.5f, 0, 600.5f},  // |wheel speed| < 1: neutral
        {-50, -1, 650},                          // reverse
        {100, 1, 700},      {4399, 1, 4999},     // first gear up to 5000
        {4400, 2, 2500},    {6899, 2, 4999},     // each further gear 2500..5000
        {6900, 3, 2500},    {11900, 5, 2500},   {14399, 5, 4999},
        {14400, 5, 5000},   {15400, 5, 6000},  // above the top gear it keeps rising
        {40000, 5, 6000},                      // to maxRpm
        {-40000, -1, 6000},
    };
    for (const Case& c : cases) {
        const auto band = engine.GearFor(c.x);
        EXPECT_EQ(band.gear, c.gear) << c.x;
        EXPECT_NEAR(band.targetRpm, c.target, 0.01f) << c.x;
    }
    // The vehicle's own ratio: 100 rpm at the wheels is 1360 at the engine.
    EngineAudio real;
    EXPECT_EQ(real.GearFor(100).gear, 1);
    EXPECT_NEAR(real.GearFor(100).targetRpm, 1960.0f, 0.01f);
    // Two gears: the second holds everything above the first.
    engine.gears = 2;
    EXPECT_EQ(engine.GearFor(6900).gear, 2);
    EXPECT_NEAR(engine.GearFor(6900).targetRpm, 5000.0f, 0.01f);
    // Equal shift speeds leave no band to divide: the top gear, no endless loop or NaN.
    engine.gears = 5;
    engine.gearDownRpm = engine.gearUpRpm;
    EXPECT_EQ(engine.GearFor(6900).gear, 5);
    EXPECT_NEAR(engine.GearFor(6900).targetRpm, 6000.0f, 0.01f);
}

TEST(EngineAudioModel, ShiftsChangeTheEasingAndTheSoundFollows) {
    Runtime rt;
    Log::SetConsole(false);
    auto& go = GameObject::Create("EngineSound");
    auto& source = go.AddComponent<AudioSource>();
    source.clip = Tone("engine");
    source.volume = 0.0f;
    EngineAudio engine;
    engine.audioSource = source;
    const float dt = 0.02f;
    // The wheel speed may change by 400 rpm per second: 8 per frame.
    engine.Step(dt, 1000.0f, 400.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine.wheelsRpm, 8.0f);
    EXPECT_EQ(engine.gear, 1);
    EXPECT_FLOAT_EQ(engine.rpmRate, 5.0f);  // up from neutral
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(source.loop);
    // Engine speed eases toward 600 + 108.8 at rate 5: a tenth of the way.
    EXPECT_NEAR(engine.engineRpm, 70.88f, 1e-3f);
    // Volume rises fast (rate 48): nearly all the way to the idle volume at once.
    EXPECT_NEAR(source.volume, 0.4f * 0.96f, 1e-4f);
    EXPECT_NEAR(source.pitch, 0.25f, 1e-6f);  // below idle the ratio is 0

    // Climb: the gears go up one by one.
    int highest = 0;
    for (int i = 0; i < 3000; ++i) {
        engine.Step(dt, 1400.0f, 400.0f, 1.0f);
        highest = std::max(highest, engine.gear);
    }
    EXPECT_EQ(highest, 5);
    EXPECT_FLOAT_EQ(engine.rpmRate, 5.0f);
    EXPECT_NEAR(source.pitch, 1.5f, 1e-3f);          // full throttle, high revs
    EXPECT_NEAR(source.volume, 0.7f + 0.4f, 1e-3f);  // plus the throttle boost
    // Slowing down takes the lower gears with the down-shift rate.
    engine.Step(dt, 0.0f, 100000.0f, 0.0f);
    EXPECT_EQ(engine.gear, 0);
    EXPECT_FLOAT_EQ(engine.rpmRate, 6.0f);
    // Volume falls slowly: rate 16, a third of the way per 0.02 s.
    const float before = source.volume;
    engine.Step(dt, 0.0f, 400.0f, 0.0f);
    const float ratio = (engine.engineRpm + engine.throttleRpm - 600.0f) / 5400.0f;
    const float wanted = 0.4f + 0.3f * Mathf::Clamp01(ratio);
    EXPECT_LT(wanted, before);
    EXPECT_NEAR(source.volume, before + (wanted - before) * 0.32f, 1e-4f);
}

class VehicleFixture : public DrivingTest {
protected:
    VehicleFixture() { Prefs::SetString("GameType", "Offline"); }
    GameObject& Spawn() {
        auto& van = VanOnGround();
        auto& sound = GameObject::Create("EngineSound", &van.transform());
        auto& source = sound.AddComponent<AudioSource>();
        source.clip = Tone("exterior");
        auto& audio = van.AddComponent<VehicleAudio>();
        audio.engine.audioSource = source;
        return van;
    }
};

TEST_F(VehicleFixture, EngineClimbsThroughGearsAndSpeedIsMeasured) {
    auto& van = Spawn();
    auto& audio = van.Get<VehicleAudio>();
    auto& body = van.Get<Rigidbody>();
    van.Get<VehicleController>().throttleInput = 1.0f;
    int highest = 0;
    for (int i = 0; i < 20 * 50; ++i) {
        rt().Frame(0.02f);
        highest = std::max(highest, audio.engine.gear);
    }
    EXPECT_GE(highest, 3);
    EXPECT_TRUE(audio.engine.audioSource->IsPlaying());
    EXPECT_NEAR(audio.Speed, glm::length(body.Velocity()) * 3.2f, 0.05f * audio.Speed);
    EXPECT_GT(audio.Speed, 30.0f);
}

TEST_F(VehicleFixture, NoDrivenWheelStopsTheEngineSound) {
    auto& van = Spawn();
    auto& audio = van.Get<VehicleAudio>();
    rt().Frames(3, 0.02f);
    ASSERT_TRUE(audio.engine.audioSource->IsPlaying());
    // Only the steering wheels left, none of them driven.
    auto& kit = van.Get<VehicleController>();
    std::erase_if(kit.wheels, [](const VehicleWheel& w) { return w.drive; });
    ASSERT_FALSE(kit.wheels.empty());
    rt().Frames(2, 0.02f);
    EXPECT_FALSE(audio.engine.audioSource->IsPlaying());
}

TEST_F(VehicleFixture, EnablingClampsGearsAndRestartsTheWheelSpeed) {
    auto& van = Spawn();
    auto& audio = van.Get<VehicleAudio>();
    audio.engine.gears = 1;
    audio.engine.wheelsRpm = 300;
    audio.SetEnabled(false);
    audio.SetEnabled(true);
    EXPECT_EQ(audio.engine.gears, 2);
    EXPECT_EQ(audio.engine.wheelsRpm, 0.0f);
    EXPECT_EQ(audio.engine.rpmRate, audio.engine.gearUpRpmRate);
    EXPECT_TRUE(van.Get<VehicleController>().extendedTireData);
}

TEST_F(VehicleFixture, GaugeDropsTheSignAndTheRevNeedleEases) {
    auto& van = Spawn();
    auto& gauge = GameObject::Create("SpeedoMeter").AddComponent<SpeedoMeter>();
    gauge.needleSpeed = GameObject::Create("NeedleSpeed");
    gauge.needleRPM = GameObject::Create("NeedleRPM");
    auto& readout = GameObject::Create("Digital").AddComponent<Text>();
    gauge.speedText = &readout;
    rt().Frame(0.02f);
    ASSERT_TRUE(gauge.player == &van);
    EXPECT_EQ(readout.text, "0 km/h");
    ASSERT_TRUE(gauge.vehicleController);
    // At rest, with no rev value, the rev needle sits at its start.
    rt().Frames(10, 0.02f);
    EXPECT_FLOAT_EQ(gauge.angle, 520.0f);
    EXPECT_NEAR(gauge.currentSpeed, 0.0f, 0.1f);

    // Reverse at about 10 m/s: shown as its true 36 km/h, sign dropped.
    van.Get<VehicleController>().throttleInput = -1.0f;
    van.Get<VehicleController>().reverseSpeed = 10.0f;
    van.Get<VehicleController>().reverseDriveForce = 40000.0f;
    for (int i = 0; i < 1000 && van.Get<VehicleController>().ForwardSpeed() > -9.9f; ++i)
        rt().Frame(0.02f);
    const float forward = van.Get<VehicleController>().ForwardSpeed();
    ASSERT_LT(forward, -9.0f);
    EXPECT_NEAR(gauge.currentSpeed, -forward * 3.6f, 0.5f);
    EXPECT_NEAR(gauge.anglespeed, 505.0f + (100.0f - 505.0f) * gauge.currentSpeed / 250.0f, 0.01f);
    EXPECT_NEAR(gauge.needleSpeed->transform().LocalEulerAngles().z,
                std::fmod(gauge.anglespeed, 360.0f), 0.01f);
    // The readout shows the same speed as a whole number.
    EXPECT_EQ(readout.text, std::to_string(int(std::lround(gauge.currentSpeed))) + " km/h");

    // A rev value moves the needle a fifth of the way per frame.
    gauge.currentRPM = 5000;  // target 310
    rt().Frame(0.02f);
    EXPECT_NEAR(gauge.angle, 310.0f + 210.0f * 0.8f, 1e-3f);
    gauge.currentRPM = 0;
    rt().Frames(200, 0.02f);
    EXPECT_NEAR(gauge.angle, 520.0f, 1e-3f);
    // Fed from the engine model instead, the needle shows the engine's revs.
    gauge.rpmFromEngine = true;
    rt().Frame(0.02f);
    const auto& engine = van.Get<VehicleAudio>().engine;
    EXPECT_FLOAT_EQ(gauge.currentRPM, engine.engineRpm + engine.throttleRpm);
    EXPECT_GT(gauge.currentRPM, 500.0f);
}

TEST_F(DrivingTest, GaugeWaitsForAVehicleOnline) {
    Prefs::SetString("GameType", "Online");
    auto& van = GameObject::Create("Van");
    van.tag = "Player";
    auto& gauge = GameObject::Create("SpeedoMeter").AddComponent<SpeedoMeter>();
    rt().Frames(2, 0.02f);
    EXPECT_FALSE(gauge.player);  // the room logic hands it over
    EXPECT_FLOAT_EQ(gauge.angle, 520.0f);
}

class TransmissionTest : public DrivingTest {
protected:
    void Build() {
        auto& sound = GameObject::Create("SoundManager");
        click = &sound.AddComponent<AudioSource>();
        click->playOnAwake = false;
        sound.AddComponent<SoundManager>().clickClip = Tone("click", 0.05f);
        auto& panel = GameObject::Create("Panel");
        t = &panel.AddComponent<Transmission>();
        auto image = [&](const char* name) {
            return &GameObject::Create(name).AddComponent<Image>();
        };
        auto object = [&](const char* name, bool on) {
            auto& go = GameObject::Create(name);
            go.SetActive(on);
            return &go;
        };
        t->ButtonR = image("ButtonR");
        t->ButtonD = image("ButtonD");
        t->Accelerator = object("Accelerator", true);
        t->Reverse = object("Reverse", false);
        t->HandBrakeOn = object("HandBrakeOn", true);
        t->HandBrakeOff = object("HandBrakeOff", false);
        t->warningBrake = object("warningBrake", false);
        rt().Frame(0.02f);
    }
    Transmission* t = nullptr;
    AudioSource* click = nullptr;
};

TEST_F(TransmissionTest, HandlersSwapPedalsIconsAndWarningAndClick) {
    const Color blue{0.0f, 148.0f / 255.0f, 1.0f, 1.0f};
    const Color grey{193.0f / 255.0f, 193.0f / 255.0f, 193.0f / 255.0f, 1.0f};
    struct Case {
        const char* name;
        std::function<void(Transmission&)> before, press;
        bool accelerator, reverse, handOn, handOff, warning, handbrake, clicks;
    };
    const Case cases[] = {
        {"R", {}, &Transmission::buttonR, false, true, true, false, false, false, true},
        {"R then D", &Transmission::buttonR, &Transmission::buttonD, true, false, true, false,
         false, false, true},
        {"handbrake on",
         {},
         &Transmission::tombolHandbrakeOn,
         true,
         false,
         false,
         true,
         false,
         true,
         true},
        {"warning while set", &Transmission::tombolHandbrakeOn,
         &Transmission::tombolWarningHandbrake, true, false, false, true, true, true, true},
        {"warning while released",
         {},
         &Transmission::tombolWarningHandbrake,
         true,
         false,
         true,
         false,
         false,
         false,
         false},
        {"release hides the warning",
         [](Transmission& x) {
             x.tombolHandbrakeOn();
             x.tombolWarningHandbrake();
         },
         &Transmission::tombolHandbrakeOff, true, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Build();
        if (c.before) {
            c.before(*t);
            click->Stop();
        }
        c.press(*t);
        EXPECT_EQ(t->Accelerator->ActiveSelf(), c.accelerator);
        EXPECT_EQ(t->Reverse->ActiveSelf(), c.reverse);
        EXPECT_EQ(t->HandBrakeOn->ActiveSelf(), c.handOn);
        EXPECT_EQ(t->HandBrakeOff->ActiveSelf(), c.handOff);
        EXPECT_EQ(t->warningBrake->ActiveSelf(), c.warning);
        EXPECT_EQ(t->isHandbrake, c.handbrake);
        EXPECT_EQ(click->IsPlaying(), c.clicks);
    }
    Fresh();
    Build();
    t->buttonR();
    EXPECT_EQ(t->ButtonR->color, blue);
    EXPECT_EQ(t->ButtonD->color, grey);
    t->buttonD();
    EXPECT_EQ(t->ButtonR->color, grey);
    EXPECT_EQ(t->ButtonD->color, blue);
}

}  // namespace
}  // namespace kemudi::test
