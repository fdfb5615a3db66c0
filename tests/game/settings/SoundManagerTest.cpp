/*
 * Checks the sound component by listening to the mixer. Both clips are constant signals, so a
 * single rendered sample shows which of them sound and how they add up. Make builds an object with
 * source, component and clips, a frame or more lets it start, and the static playClick and
 * playMusic calls then go to whichever instance is current.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/settings/SoundManager.h"

using namespace kemudi;

namespace {

// The length in samples is cut to a whole number: 0.05 s at 48000 Hz gives 2400 of them, in one
// channel.
std::shared_ptr<AudioClip> Tone(const char* name, float value, float seconds) {
    return AudioClip::Create(name, std::vector<float>(std::size_t(seconds * 48000), value), 1,
                             48000);
}

struct Fixture : ::testing::Test {
    Fixture() { Log::SetConsole(false); }
    Runtime rt;

    SoundManager& Make(const char* name, float music, float click) {
        auto& go = GameObject::Create(name);
        auto& source = go.AddComponent<AudioSource>();
        source.loop = true;
        auto& sm = go.AddComponent<SoundManager>();
        sm.musicClip = Tone("music", music, 1.0f);
        sm.clickClip = Tone("click", click, 0.05f);
        // The builder sets the clips after AddComponent woke the component.
        source.clip = sm.musicClip;
        return sm;
    }
    // Rendering moves playback on: 480 frames at 48000 Hz use up 10 ms, which a later GetTime
    // check must count in.
    float FirstSample() {
        std::vector<float> mix(2 * 480);
        rt.Get<AudioService>().Engine().Render(mix.data(), 480);
        return mix[0];
    }
};

}  // namespace

TEST_F(Fixture, ClickSoundsOnTopOfTheMusicAndTheMusicCarriesOn) {
    auto& sm = Make("Sound", 0.25f, 0.5f);
    rt.Frames(5, 0.02f);
    AudioSource& source = *sm.audioSource;
    ASSERT_TRUE(source.IsPlaying());
    const float before = source.GetTime();

    SoundManager::playClick();
    EXPECT_NEAR(FirstSample(), 0.75f, 1e-6f);
    EXPECT_EQ(source.clip, sm.musicClip);
    rt.Frames(5, 0.02f);
    // not restarted by the click (the hand-made mix above played 10 ms of it too)
    EXPECT_NEAR(source.GetTime(), before + 0.01f + 0.1f, 1e-4f);
    EXPECT_NEAR(FirstSample(), 0.25f, 1e-6f);  // the click has ended
}

TEST_F(Fixture, TheInstanceEnabledLastServesAndAMissingOneIsSilent) {
    SoundManager::playClick();  // no instance yet: nothing to play on, no crash
    SoundManager::playMusic();

    // Silent music leaves the click level alone in the mix, so 0.125 would mean menu answered and
    // 0.5 means play did.
    auto& menu = Make("MenuSound", 0.0f, 0.125f);
    auto& play = Make("PlaySound", 0.0f, 0.5f);
    rt.Frame(0.02f);
    EXPECT_EQ(SoundManager::current.Get(), &play);
    SoundManager::playClick();
    EXPECT_NEAR(FirstSample(), 0.5f, 1e-6f);

    menu.gameObject().SetActive(false);
    menu.gameObject().SetActive(true);  // enabled again: it serves now
    EXPECT_EQ(SoundManager::current.Get(), &menu);

    // Destroying the serving instance leaves current empty; it does not fall back to play, which
    // is still enabled.
    Destroy(menu.gameObject());
    rt.Frame(0.02f);
    EXPECT_FALSE(SoundManager::current);
    SoundManager::playClick();  // the serving instance is gone: silently nothing
}

TEST_F(Fixture, PlayMusicPutsTheMusicBackAndStartsIt) {
    auto& sm = Make("Sound", 0.25f, 0.5f);
    rt.Frame(0.02f);
    // Clip and playback are both put wrong first, so playMusic has to restore the clip as well as
    // start it.
    sm.audioSource->clip = sm.clickClip;
    sm.audioSource->Stop();
    SoundManager::playMusic();
    EXPECT_EQ(sm.audioSource->clip, sm.musicClip);
    EXPECT_TRUE(sm.audioSource->IsPlaying());
    EXPECT_EQ(sm.audioSource->GetTime(), 0.0f);
}
