/*
 * Checks the audio engine, its mixer, the players and the clip loaders without a sound device.
 * Players start voices in an engine, and the tests move those voices on either by calling Render,
 * which mixes samples, or by calling Update with a time step, which advances positions alone.
 * Clips have known contents, so expected levels, lengths and positions can be worked out by hand.
 * The clip tests build WAV and Ogg bytes in memory and look at both the decoded samples and the
 * refusals. The last test renders on a second thread while the first starts, stops and destroys
 * players.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"

using namespace kemudi;

namespace {

constexpr int kRate = AudioEngine::kSampleRate;

// A mono clip of one value: what is heard is that value times the gains, and a drop to 0 marks its
// end.
std::shared_ptr<AudioClip> Constant(float value, int frames, int frequency = kRate) {
    return AudioClip::Create("constant", std::vector<float>(std::size_t(frames), value), 1,
                             frequency);
}

// A sawtooth whose every sample differs, so a skipped or repeated frame shows.
std::shared_ptr<AudioClip> Saw(int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[std::size_t(i)] = 0.001f * float(i);
    return AudioClip::Create("saw", std::move(s), 1, kRate);
}

// Interleaved stereo, so frame f sits at 2f for the left channel and 2f + 1 for the right.
struct Mix {
    std::vector<float> buffer;
    float Left(int frame) const { return buffer[std::size_t(frame) * 2]; }
    float Right(int frame) const { return buffer[std::size_t(frame) * 2 + 1]; }
};

// Each call moves playback on by the frames it mixes, so successive calls hear successive parts of
// a clip.
Mix Render(AudioEngine& engine, int frames) {
    Mix m;
    m.buffer.resize(std::size_t(frames) * 2);
    engine.Render(m.buffer.data(), frames);
    return m;
}

// GoogleTest builds a new fixture for each test, so mixer levels and voices do not carry over from
// one to the next.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    AudioEngine engine;  // silent output; the test renders by hand
};

}  // namespace

TEST_F(AudioTest, OneShotOverLoopSumsAndTheLoopContinues) {
    constexpr int kLoop = 480;
    AudioPlayer source(&engine);
    source.clip = Saw(kLoop);
    source.loop = true;
    source.volume = 0.8f;
    source.Play();

    // Counts on through all three renders, so a loop that jumped or restarted when the one-shot
    // began or ended would miss the expected saw value.
    int frame = 0;  // frames of the loop heard so far
    Mix before = Render(engine, 1000);
    for (int f = 0; f < 1000; ++f, ++frame)
        ASSERT_NEAR(before.Left(f), 0.8f * 0.001f * float(frame % kLoop), 1e-6f) << f;

    // The one-shot comes on top at volume * scale; the loop runs on underneath.
    source.PlayOneShot(Constant(0.5f, 2400), 0.5f);
    Mix during = Render(engine, 2400);
    for (int f = 0; f < 2400; ++f, ++frame) {
        // The one-shot adds 0.5 * scale 0.5 * volume 0.8 = 0.2 to the saw.
        ASSERT_NEAR(during.Left(f), 0.8f * 0.001f * float(frame % kLoop) + 0.8f * 0.25f, 1e-6f)
            << f;
        ASSERT_EQ(during.Left(f), during.Right(f));
    }

    // The one-shot was 2400 frames long and ended exactly with the previous block.
    Mix after = Render(engine, 1000);
    for (int f = 0; f < 1000; ++f, ++frame)
        ASSERT_NEAR(after.Left(f), 0.8f * 0.001f * float(frame % kLoop), 1e-6f) << f;
    // No time passes here; the update lets the engine settle its voices before they are counted.
    engine.Update(0.0f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(engine.PlayingVoiceCount(), 1);
    // 1000 + 2400 + 1000 = 4400 frames, and 4400 % 480 = 80, so the position is 80 / 48000 s.
    EXPECT_NEAR(source.GetTime(), float(frame % kLoop) / kRate, 1e-6f);

    // Play restarts the clip but keeps a one-shot going; Stop ends both.
    source.PlayOneShot(Constant(0.5f, 4800));
    source.Play();
    // The restarted saw begins at 0, which leaves the one-shot alone: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(Render(engine, 1).Left(0), 0.8f * 0.5f, 1e-6f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    // Only the last of the 256 frames is read, so the test does not demand silence from the very
    // first frame after Stop.
    EXPECT_EQ(Render(engine, 256).Left(255), 0.0f);
}

// The engine sound swaps its recording when the camera moves inside, then restarts the
// source because it no longer plays.
TEST_F(AudioTest, GivingASourceAnotherClipStopsTheOldOneButNotItsOneShots) {
    AudioPlayer source(&engine);
    auto exterior = Constant(0.5f, 480), interior = Constant(0.25f, 480);
    source.clip = exterior;
    source.loop = true;
    source.Play();
    Render(engine, 100);
    source.clip = interior;
    // The change of clip shows at once, before an update has run.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetTime(), 0.0f);
    engine.Update(0.0f);
    // The old loop has to be gone from the mix as well, not just from what the player reports.
    EXPECT_EQ(Render(engine, 10).Left(9), 0.0f);
    source.Play();
    EXPECT_NEAR(Render(engine, 10).Left(9), 0.25f, 1e-6f);

    source.PlayOneShot(Constant(0.125f, 48000));
    source.clip = exterior;
    engine.Update(0.0f);
    // The interior loop ended with the change of clip; the one-shot alone keeps the source
    // playing, which is why 0.125 is heard and not 0.375.
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(Render(engine, 10).Left(9), 0.125f, 1e-6f);
}

TEST_F(AudioTest, MixerGroupsFollowTheirDecibelParameters) {
    AudioMixer& mixer = engine.Mixer();
    const int music = mixer.FindGroup("Music");
    const int fx = mixer.FindGroup("FX");
    ASSERT_GE(music, 0);
    ASSERT_GE(fx, 0);
    // Both groups hang directly below the master, so the gain of a source is its group's gain
    // times the master's.
    EXPECT_EQ(mixer.GroupParent(music), mixer.MasterGroup());
    EXPECT_EQ(mixer.GroupParent(fx), mixer.MasterGroup());

    AudioPlayer musicSource(&engine), fxSource(&engine);
    musicSource.clip = Constant(0.25f, 480);
    musicSource.loop = true;
    musicSource.outputGroup = music;
    fxSource.clip = Constant(0.125f, 480);
    fxSource.loop = true;
    fxSource.outputGroup = fx;
    musicSource.Play();
    fxSource.Play();

    struct Case {
        float main, fxDb, musicDb;
        float expected;  // music 0.25 and fx 0.125 at full level
    };
    // Decibels become a factor of 10^(dB / 20), so -6.0206 is 0.5 and the floor of -80 counts as
    // silence. In the row with main and music both lowered, music gives 0.25 * 0.5 * 0.5 = 0.0625
    // and fx gives 0.125 * 0.5 = 0.0625.
    const Case cases[] = {
        {0, 0, 0, 0.375f},
        {0, -80, 0, 0.25f},                          // fx silent
        {0, 0, -80, 0.125f},                         // music silent
        {-80, 0, 0, 0.0f},                           // master mutes both
        {0, -6.0206f, 0, 0.25f + 0.0625f},           // half amplitude
        {-6.0206f, 0, -6.0206f, 0.0625f + 0.0625f},  // gains multiply down the tree
        {0, -200, 0, 0.25f},                         // clamped to -80: still silence
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer.SetFloat("mainVolume", c.main));
        ASSERT_TRUE(mixer.SetFloat("fxVolume", c.fxDb));
        ASSERT_TRUE(mixer.SetFloat("musicVolume", c.musicDb));
        Render(engine, 480);  // level changes glide over a few milliseconds
        // The glide was spent in the block before, so every frame of this one must hold the final
        // level.
        Mix m = Render(engine, 480);
        for (int f = 0; f < 480; ++f)
            ASSERT_NEAR(m.Left(f), c.expected, 1e-5f)
                << c.main << " " << c.fxDb << " " << c.musicDb;
    }

    // Starts at a value the mixer does not hold, so the check below proves that GetFloat wrote to
    // it.
    float db = 1;
    EXPECT_TRUE(mixer.GetFloat("fxVolume", db));
    // The last case asked for -200; the mixer stores the clamped value, not the one it was given.
    EXPECT_EQ(db, -80.0f);
    // NaN and unknown names are refused with false.
    EXPECT_FALSE(mixer.SetFloat("fxVolume", std::nanf("")));
    EXPECT_FALSE(mixer.SetFloat("noSuchVolume", 0));
    EXPECT_FALSE(mixer.GetFloat("noSuchVolume", db));
    EXPECT_EQ(AudioMixer::LinearToDecibels(0.0f), -80.0f);
    EXPECT_NEAR(AudioMixer::LinearToDecibels(1.0f), 0.0f, 1e-6f);

    // A silenced group still plays: its sources keep their place in the clip.
    ASSERT_TRUE(mixer.SetFloat("mainVolume", -80));
    const float t0 = musicSource.GetTime();
    Render(engine, 120);
    // 120 frames are 0.0025 s, and the clip of 480 frames wraps every 0.01 s. The position follows
    // Render directly, without an update in between.
    EXPECT_NEAR(musicSource.GetTime(), std::fmod(t0 + 120.0f / kRate, 0.01f), 1e-6f);
    EXPECT_TRUE(musicSource.IsPlaying());
}

TEST_F(AudioTest, PitchAndSampleRateSetHowLongAClipPlays) {
    struct Case {
        float pitch;
        int frequency;
        int heardFrames;
    };
    // 4800 frames of clip; at 24 kHz it lasts twice as long at our 48 kHz output.
    const Case cases[] = {{1, kRate, 4800},     {2, kRate, 2400},     {0.5f, kRate, 9600},
                          {1, kRate / 2, 9600}, {2, kRate / 2, 4800}, {9, kRate, 1600}};
    for (const Case& c : cases) {
        AudioPlayer source(&engine);
        source.clip = Constant(1.0f, 4800, c.frequency);
        source.pitch = c.pitch;
        source.Play();
        // Longer than the longest case of 9600 frames, so the end of the clip falls inside the
        // block and can be counted.
        Mix m = Render(engine, 20000);
        int heard = 0;
        while (heard < 20000 && m.Left(heard) != 0.0f) ++heard;
        EXPECT_EQ(heard, c.heardFrames) << "pitch " << c.pitch << " at " << c.frequency;
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST_F(AudioTest, SilentOutputAdvancesPlaybackWithFrameTime) {
    AudioPlayer source(&engine);
    source.clip = Constant(1.0f, 4800);  // 0.1 s
    source.pitch = 2;
    source.Play();
    engine.Update(0.02f);
    EXPECT_TRUE(source.IsPlaying());
    // Position runs at the pitch: 0.02 s of frame time moves it by 0.04 s.
    EXPECT_NEAR(source.GetTime(), 0.04f, 1e-5f);
    engine.Update(0.02f);
    EXPECT_TRUE(source.IsPlaying());
    // The two updates before reached 0.08 s of 0.1 s. This one adds 0.0202 s, a little past the
    // end, so rounding cannot leave the voice just short of it.
    engine.Update(0.0101f);
    EXPECT_FALSE(source.IsPlaying());

    // Fields reach a playing voice at the next update; a pause holds the position.
    source.loop = true;
    source.pitch = 1;
    source.Play();
    engine.Update(0.03f);
    engine.SetPaused(true);
    engine.Update(1.0f);
    engine.SetPaused(false);
    // One whole turn of the 0.1 s clip, so 0.03 s wraps round to 0.03 s again.
    engine.Update(0.1f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), 0.03f, 1e-5f);
}

TEST_F(AudioTest, PlayersOutlivingTheEngineOrClipsDroppedWhilePlayingAreSafe) {
    auto engine2 = std::make_unique<AudioEngine>();
    AudioPlayer source(engine2.get());
    source.clip = Constant(0.5f, 480);
    source.loop = true;
    source.Play();
    source.PlayOneShot(Constant(0.5f, 100000));
    source.clip.reset();  // the voice keeps its own reference
    // No update runs after the reset, so this block is mixed from what the voices hold: 0.5 from
    // the loop and 0.5 from the one-shot.
    EXPECT_NEAR(Render(*engine2, 10).Left(5), 1.0f, 1e-6f);
    // The player was declared after the engine and would normally go first; the explicit reset
    // forces the opposite order.
    engine2.reset();
    // Without an engine Play starts nothing, and Engine() reports null rather than the old
    // address.
    source.Play();
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Engine(), nullptr);
}

TEST(AudioClip, WavRoundTripsAndLoadsFromAFile) {
    std::vector<float> stereo;
    for (int i = 0; i < 300; ++i) {
        // The two channels differ, so swapped or merged channels would show.
        stereo.push_back(std::sin(float(i) * 0.1f) * 0.9f);
        stereo.push_back(-0.5f + float(i) / 300.0f);
    }
    auto clip = AudioClip::Create("tone", stereo, 2, 44100);
    ASSERT_TRUE(clip);
    for (bool asFloat : {false, true}) {
        std::string error;
        auto back = AudioClip::FromWav(clip->EncodeWav(asFloat), "tone", &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->channels(), 2);
        EXPECT_EQ(back->frequency(), 44100);
        EXPECT_EQ(back->samples(), 300);
        EXPECT_NEAR(back->length(), 300.0f / 44100.0f, 1e-7f);
        // Float samples must come back exactly. The other encoding may be off by half a 16-bit
        // step, 0.5 / 32768.
        for (std::size_t i = 0; i < stereo.size(); ++i)
            ASSERT_NEAR(back->data()[i], stereo[i], asFloat ? 0.0f : 0.5f / 32768.0f) << i;
    }

    const std::string path = ::testing::TempDir() + "kemudi_tone.wav";
    {
        auto bytes = clip->EncodeWav();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    auto loaded = AudioClip::Load(path);
    std::remove(path.c_str());
    ASSERT_TRUE(loaded);
    // The clip takes its name from the file, without folder or extension.
    EXPECT_EQ(loaded->name(), "kemudi_tone");
    EXPECT_EQ(loaded->samples(), 300);

    LogCapture log;
    Log::SetConsole(false);
    // The file was removed above, so loading it again must give no clip and log exactly one error.
    EXPECT_FALSE(AudioClip::Load(path));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

namespace {

// A WAV header written field by field, so each case can break one thing.
std::vector<std::uint8_t> Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, std::uint16_t blockAlign,
                              std::vector<std::uint8_t> data, std::uint32_t dataSize) {
    // The data size and block align are passed apart from the data itself, so a case can make the
    // header disagree with the bytes that follow it.
    std::vector<std::uint8_t> out;
    // Takes 32 bits but keeps the low 16, least significant byte first; u32 is built from two of
    // these.
    auto u16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    // The RIFF size stays 0 even in the cases that must decode, so the loader cannot depend on it.
    u32(0);
    tag("WAVE");
    tag("LIST");
    u32(3);
    // The chunk states 3 bytes but takes up 4. A reader that skips only 3 would look for "fmt "
    // one byte too early.
    out.insert(out.end(), {1, 2, 3, 0});  // odd chunk, padded
    tag("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bits);
    tag("data");
    u32(dataSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace

TEST(AudioClip, WavDecodesEachSampleFormatAndRejectsBrokenFiles) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<float> expected;  // empty: must be refused
    };
    // 8-bit samples are unsigned around 128: 64 becomes (64 - 128) / 128 = -0.5. The 24-bit ones
    // are signed and divided by 8388608, so the largest falls just short of 1.
    const std::vector<std::uint8_t> pcm8 = {0, 128, 255, 64};
    const std::vector<std::uint8_t> pcm24 = {0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0x40};
    const Case cases[] = {
        {"8 bit", Wav(1, 1, 8000, 8, 1, pcm8, 4), {-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}},
        {"24 bit", Wav(1, 1, 8000, 24, 3, pcm24, 9), {-1.0f, 8388607.0f / 8388608.0f, 0.5f}},
        {"data size past the end is cut to the file",
         Wav(1, 1, 8000, 8, 1, pcm8, 0xFFFFFFFF),
         {-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}},
        {"half a frame at the end is dropped", Wav(1, 2, 8000, 8, 2, {0, 0, 255}, 3), {-1, -1}},
        {"three channels", Wav(1, 3, 8000, 8, 3, {0, 0, 0}, 3), {}},
        {"block align lies", Wav(1, 1, 8000, 16, 4, {0, 0, 0, 0}, 4), {}},
        {"12 bit", Wav(1, 1, 8000, 12, 2, {0, 0}, 2), {}},
        {"compressed", Wav(2, 1, 8000, 4, 1, {0}, 1), {}},
        {"sample rate 0", Wav(1, 1, 0, 8, 1, {0}, 1), {}},
        {"not a WAV", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, {}},
        {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::FromMemory(c.bytes, "case", &error);
        if (c.expected.empty()) {
            EXPECT_FALSE(clip) << c.what;
            // A refusal must also say why.
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(clip) << c.what << ": " << error;
        ASSERT_EQ(clip->data().size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(clip->data()[i], c.expected[i], 1e-6f) << c.what << " sample " << i;
    }
    // Every cut of a valid file is either refused or decodes within bounds.
    const auto good = Wav(1, 1, 8000, 24, 3, pcm24, 9);
    // The nine data bytes make three samples, so no cut may report more than that. A cut inside
    // the data may still decode, since the data size is limited to what the file holds.
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto clip = AudioClip::FromMemory(std::span(good.data(), n), "cut");
        if (clip) {
            EXPECT_LE(clip->samples(), 3);
        }
    }
}

TEST(AudioClip, OggDecoderRefusesWhatIsNotVorbis) {
    std::vector<std::uint8_t> garbage(4096);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37 + 11);
    // The same bytes behind the signature that opens an Ogg page, so the refusal has to come from
    // the decoder and not just from a look at the first four bytes.
    std::vector<std::uint8_t> fakeOgg = garbage;
    fakeOgg[0] = 'O';
    fakeOgg[1] = 'g';
    fakeOgg[2] = 'g';
    fakeOgg[3] = 'S';
    for (const auto* bytes : {&garbage, &fakeOgg}) {
        std::string error;
        EXPECT_FALSE(AudioClip::FromOgg(*bytes, "bad", &error));
        EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos) << error;
        EXPECT_FALSE(AudioClip::FromMemory(*bytes, "bad", &error));
    }
    std::string error;
    EXPECT_FALSE(AudioClip::FromOgg({}, "empty", &error));
}

TEST(AudioClip, CreateChecksItsArguments) {
    std::string error;
    // Three values cannot be shared out evenly between two channels.
    EXPECT_FALSE(AudioClip::Create("odd", {0, 0, 0}, 2, kRate, &error));
    EXPECT_FALSE(AudioClip::Create("rate", {0}, 1, 10, &error));
    EXPECT_FALSE(AudioClip::Create("channels", {0, 0, 0}, 3, kRate, &error));
    auto clip = AudioClip::Create("nan", {std::nanf(""), 0.5f}, 1, kRate, &error);
    ASSERT_TRUE(clip);
    // NaN is replaced by 0 on creation, so it cannot spread through the mix.
    EXPECT_EQ(clip->data()[0], 0.0f);
    // Reading past the end gives silence.
    EXPECT_EQ(clip->Sample(5, 0), 0.0f);
}

// A deferred clip reports its layout at once, is made on its first read (once, though
// two threads read together), and is heard as the same clip made at once would be.
TEST_F(AudioTest, DeferredClipsAreMadeOnFirstReadAndSoundTheSame) {
    std::vector<float> saw(480);
    for (int i = 0; i < 480; ++i) saw[std::size_t(i)] = 0.001f * float(i);
    // Atomic because the maker may run on either of the two threads below.
    std::atomic<int> made{0};
    // The maker borrows made and saw by reference, so both must outlive the clip's first read.
    auto clip = AudioClip::Deferred("saw", 480, 1, kRate, [&] {
        ++made;
        return saw;
    });
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 480);
    EXPECT_FLOAT_EQ(clip->length(), 0.01f);

    // The silent output only moves positions: it never needs the samples.
    AudioPlayer source(&engine);
    source.clip = clip;
    source.Play();
    engine.Update(0.005f);
    EXPECT_NEAR(source.GetTime(), 0.005f, 1e-5f);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(clip->IsMade());

    source.Stop();
    source.Play();
    // Races the render for the first read. Whichever thread comes first, the maker must run once
    // and both must see finished samples.
    std::thread other([&] { (void)clip->Sample(7, 0); });
    const Mix heard = Render(engine, 10);
    other.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip->IsMade());
    for (int f = 0; f < 10; ++f) EXPECT_FLOAT_EQ(heard.Left(f), saw[std::size_t(f)]) << f;
    // Equal bytes show that the whole clip matches, not just the ten frames heard.
    EXPECT_EQ(clip->EncodeWav(), AudioClip::Create("saw", saw, 1, kRate)->EncodeWav());

    // A maker that gives the wrong length is an error, and the clip keeps its length.
    LogCapture log;
    auto wrong = AudioClip::Deferred("short", 100, 1, kRate, [] {
        return std::vector<float>{0.5f, std::nanf("")};
    });
    // Two values were made for a promised 100: the rest is filled with zeros, and the NaN among
    // them becomes 0 as in Create.
    EXPECT_EQ(wrong->data().size(), 100u);
    EXPECT_EQ(wrong->Sample(0, 0), 0.5f);
    EXPECT_EQ(wrong->Sample(1, 0), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "short"));
    std::string error;
    EXPECT_FALSE(AudioClip::Deferred(
        "rate", 10, 1, 10, [] { return std::vector<float>(10); }, &error));
}

// The device callback mixes on its own thread while the game starts, stops and drops
// clips. Run under the sanitizers (./dev asan) this catches a clip freed while mixed.
TEST_F(AudioTest, MixingOnAnotherThreadWhileTheGamePlaysAndDropsClips) {
    // Atomic, as one thread writes it while the other polls it between blocks.
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        std::vector<float> out(2 * 256);
        while (!done.load()) engine.Render(out.data(), 256);
    });
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (int i = 0; i < 8; ++i) players.push_back(std::make_unique<AudioPlayer>(&engine));
    for (int round = 0; round < 3000; ++round) {
        AudioPlayer& p = *players[std::size_t(round % 8)];
        p.clip = Constant(0.01f, 64 + round % 200);  // the only reference after this round
        // The remainders 3, 4, 5, 7, 8 and 50 fall out of step with each other, so looping, pitch,
        // one-shots and stops meet in changing combinations.
        p.loop = round % 3 == 0;
        p.pitch = 0.5f + float(round % 5) * 0.5f;
        p.Play();
        if (round % 4 == 0) p.PlayOneShot(Constant(0.01f, 100));
        if (round % 7 == 0) p.Stop();
        // Destroys a player right after Play. In round 150, for example, it is looping and has not
        // been stopped. From here on p refers to the destroyed player, so it must not be used
        // below this line.
        if (round % 50 == 0)
            players[std::size_t(round % 8)] = std::make_unique<AudioPlayer>(&engine);
        engine.Update(0.0f);
    }
    done = true;
    // The thread uses engine and done by reference and must have ended before either goes away.
    mixer.join();
    players.clear();
    engine.Update(0.0f);
    // Loops would run for ever by themselves, so a count of 0 shows that destroying a player ends
    // its voices.
    EXPECT_EQ(engine.PlayingVoiceCount(), 0);
}
