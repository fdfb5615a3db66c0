/*
 * Drives audio sources on game objects through a Runtime and checks the samples that come out of
 * the mix. Frames advance playback and carry component and transform state to the audio engine;
 * the tests then call Render themselves and read the interleaved stereo buffer. The clips hold one
 * constant value, so a level in the buffer is that value times the gains on its way. After a
 * change of gain the tests render twice and read the second block, since levels may still be
 * gliding in the first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace kemudi;

namespace {

std::shared_ptr<AudioClip> Tone(float value, float seconds) {
    return AudioClip::Create("tone", std::vector<float>(std::size_t(seconds * 48000), value), 1,
                             48000);
}

// The interface-sound pattern: music on a source, clicks played once on top of it.
class SoundManager : public Behaviour {
public:
    std::shared_ptr<AudioClip> musicClip = Tone(0.25f, 1.0f), clickClip = Tone(0.5f, 0.05f);
    AudioSource* audioSource = nullptr;
    void OnEnable() override {
        audioSource = GetComponent<AudioSource>();
        audioSource->clip = musicClip;
    }
    void PlayClick() { audioSource->PlayOneShot(clickClip); }
};

}  // namespace

TEST(AudioSource, PlaysOnItsFirstFrameFollowsRealTimeAndStopsWhenSwitchedOff) {
    Log::SetConsole(false);
    Runtime rt;
    auto& go = GameObject::Create("Music");
    auto& source = go.AddComponent<AudioSource>();
    auto& manager = go.AddComponent<SoundManager>();
    source.loop = true;
    // The source was added before the manager gave it a clip, so nothing plays yet. The first
    // frame starts it and already counts its own 0.02 s.
    EXPECT_FALSE(source.IsPlaying());
    rt.Frame(0.02f);
    ASSERT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), 0.02f, 1e-5f);

    // Sound keeps real time when the game is slowed down.
    Time::SetTimeScale(0.5f);
    rt.Frames(9, 0.02f);
    Time::SetTimeScale(1.0f);
    // 0.02 + 9 * 0.02 = 0.2 s of real time; scaled time would have reached only 0.11 s.
    EXPECT_NEAR(source.GetTime(), 0.2f, 1e-5f);

    // A click sums on top of the music; the music continues underneath.
    manager.PlayClick();
    AudioEngine& engine = rt.Get<AudioService>().Engine();
    std::vector<float> mix(2 * 480);
    engine.Render(mix.data(), 480);
    EXPECT_NEAR(mix[0], 0.75f, 1e-6f);
    // The click lasts 0.05 s, so 0.1 s of frames ends it and leaves the music's 0.25.
    rt.Frames(5, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    engine.Render(mix.data(), 480);
    EXPECT_NEAR(mix[0], 0.25f, 1e-6f);

    // The mixer's main volume reaches every source; the listener scales everything.
    AudioService::CurrentMixer()->SetFloat("mainVolume", -6.0206f);
    AudioListener::SetVolume(0.5f);
    engine.Render(mix.data(), 480);
    engine.Render(mix.data(), 480);
    // 0.25 from the clip * 0.5 for -6.0206 dB * 0.5 for the listener.
    EXPECT_NEAR(mix[0], 0.0625f, 1e-5f);
    AudioListener::SetVolume(1.0f);

    go.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    go.SetActive(true);  // playOnAwake: back on from the start
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.GetTime(), 0.0f);
    source.playOnAwake = false;
    // With playOnAwake off, switching the component back on must not start the clip again.
    source.SetEnabled(false);
    source.SetEnabled(true);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSource, SpatialSoundsFadeWithDistanceAndPanTowardTheirSide) {
    Log::SetConsole(false);
    Runtime rt;
    auto& camera = GameObject::Create("Camera");
    camera.AddComponent<AudioListener>();
    auto& car = GameObject::Create("Car");
    auto& horn = car.AddComponent<AudioSource>();
    horn.clip = Tone(1.0f, 0.1f);
    horn.loop = true;
    horn.spatialBlend = 1;
    horn.minDistance = 1;
    horn.maxDistance = 500;
    rt.Frame(0.0f);
    AudioEngine& engine = rt.Get<AudioService>().Engine();

    struct Case {
        const char* what;
        Vec3 car;
        float listenerYaw, blend;
        float left, right;
    };
    // The gain is minDistance / distance, with the distance held between 1 and 500: 4 m gives
    // 0.25, 0.5 m gives 1 and 1000 m gives 1 / 500 = 0.002. The blend mixes this with the unplaced
    // level, so half spatial at 2 m is 0.5 * 1 + 0.5 * 0.5 = 0.75.
    const Case cases[] = {
        {"ahead, 2 m", {0, 0, 2}, 0, 1, 0.5f, 0.5f},
        {"right, 10 m", {10, 0, 0}, 0, 1, 0.0f, 0.1f},
        {"left, 4 m", {-4, 0, 0}, 0, 1, 0.25f, 0.0f},
        {"within the near distance", {0, 0.5f, 0}, 0, 1, 1.0f, 1.0f},
        {"beyond the far distance", {0, 0, 1000}, 0, 1, 0.002f, 0.002f},
        {"listener turned right: ahead is on the left", {0, 0, 2}, 90, 1, 0.5f, 0.0f},
        {"half spatial", {0, 0, 2}, 0, 0.5f, 0.75f, 0.75f},
        {"not spatial", {10, 0, 0}, 0, 0, 1.0f, 1.0f},
    };
    std::vector<float> mix(2 * 480);
    for (const Case& c : cases) {
        car.transform().SetPosition(c.car);
        camera.transform().SetRotation(Quaternion::AngleAxis(c.listenerYaw, Vec::Up));
        horn.spatialBlend = c.blend;
        // A frame of zero length hands the new pose and blend to the engine without advancing
        // time.
        rt.Frame(0.0f);
        engine.Render(mix.data(), 480);
        engine.Render(mix.data(), 480);
        EXPECT_NEAR(mix[0], c.left, 1e-5f) << c.what;
        EXPECT_NEAR(mix[1], c.right, 1e-5f) << c.what;
    }

    // Without a listener nothing is placed in space.
    horn.spatialBlend = 1;
    // The same place gave 0.0 and 0.1 with a listener.
    car.transform().SetPosition(Vec3(10, 0, 0));
    camera.SetActive(false);
    rt.Frame(0.0f);
    engine.Render(mix.data(), 480);
    engine.Render(mix.data(), 480);
    EXPECT_NEAR(mix[0], 1.0f, 1e-5f);
    EXPECT_NEAR(mix[1], 1.0f, 1e-5f);
}
