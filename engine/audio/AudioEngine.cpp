/*
 * Plays clips by mixing voices into an output buffer. AudioPlayer calls on the game thread copy a
 * player's settings into its source slot and start or stop voices; Mix then takes a snapshot of
 * the voices, renders it without holding the state lock and writes the new positions back. With a
 * device open, SDL's callback drives Mix through Render; without one, Update advances the same
 * voices silently, so sounds still end on time. Clips that a running mix may be reading are parked
 * in a retired list and freed by a later Update.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"

namespace kemudi {

namespace {

AudioEngine* gCurrent = nullptr;

// Gain changes glide over 5 ms so a volume step or a mute does not click.
constexpr int kRampFrames = AudioEngine::kSampleRate / 200;
constexpr int kDeviceBufferFrames = 1024;

// Used ahead of std::clamp, which lets a NaN through because comparisons with it are false.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// The game thread and the mix share this state. Mix takes renderMutex first and mutex inside it,
// so code that holds mutex must not call Mix. Retire, Deactivate, Allocate, Start, Sync, MainVoice
// and Reap expect the caller to hold mutex.
struct AudioEngine::Impl {
    // Per player, copied from its fields at Update and at every Play.
    struct Source {
        bool alive = false;
        // Not owned; the player's destructor resets the slot.
        AudioPlayer* owner = nullptr;
        float volume = 1.0f, pitch = 1.0f;
        bool mute = false, loop = false;
        int group = -1;
        // Index into voices of the voice that plays the player's clip, or -1. One-shots are found
        // through Voice::source instead.
        int mainVoice = -1;
        float left = 1.0f, right = 1.0f;  // pan and distance
    };
    struct Voice {
        bool active = false;  // allocated to a source (game thread decides)
        bool ended = false;   // the mix reached the end of a clip that does not loop
        bool main = false;    // the source's clip, as opposed to a one-shot
        bool fresh = true;    // no mix has run yet: start at the target gain
        int source = -1;
        float scale = 1.0f;
        std::shared_ptr<const AudioClip> clip;  // only the game thread touches the count
        double position = 0;                    // in clip frames
        // The gains the last mix headed for, from which the next one glides.
        float lastLeft = 0.0f, lastRight = 0.0f;
        std::uint32_t serial = 0;  // bumped whenever the game thread repositions it
    };
    // What one mix needs of a voice, copied out under the lock.
    struct Job {
        int voice;
        std::uint32_t serial;
        // A plain pointer, so the mixing thread does not touch the reference count; the retired
        // list keeps the clip alive meanwhile.
        const AudioClip* clip;
        double position, step;
        bool loop, ended;
        float fromLeft, fromRight, toLeft, toRight;
    };
    struct Retired {
        // The newest mix that could have copied the pointer; the clip can go once mixFinished
        // reaches this number.
        std::uint64_t epoch;
        std::shared_ptr<const AudioClip> clip;
    };

    mutable std::mutex mutex;  // sources, voices, epochs, retired
    std::vector<Source> sources;
    // Players refer to slots by index, which stays valid when sources grows and moves in memory.
    std::vector<int> freeSources;
    std::array<Voice, kMaxVoices> voices;
    std::vector<Retired> retired;
    // Equal while no mix is running; mixStarted is one ahead during a mix.
    std::uint64_t mixStarted = 0, mixFinished = 0;
    bool warnedFull = false;

    std::mutex renderMutex;  // one mix at a time; guards jobs
    std::array<Job, kMaxVoices> jobs;

    AudioMixer mixer;
    // Atomic because SetListenerVolume writes it without taking the mutex.
    std::atomic<float> listenerVolume{1.0f};
    bool paused = false;
    // Silent output time not yet mixed, in output frames.
    double pendingFrames = 0;
    bool hasListener = false;  // game thread
    Vec3 listenerPosition{0, 0, 0};
    Quat listenerRotation{1, 0, 0, 0};
    SDL_AudioDeviceID device = 0;

    // Stamps the clip with the latest mix started. If mix 7 is running, the entry waits until
    // mixFinished is 7; if none is running, the next Reap can free it.
    void Retire(Voice& v) {
        if (v.clip) retired.push_back(Retired{mixStarted, std::move(v.clip)});
        v.clip.reset();
    }
    void Deactivate(int index) {
        Voice& v = voices[index];
        Retire(v);
        v.active = false;
        v.ended = false;
        // Makes a mix already under way discard its result for this voice.
        ++v.serial;
        // The link is cut if it points at this very voice, so ending a one-shot leaves the
        // player's main clip alone.
        if (v.source >= 0 && v.source < int(sources.size()) && sources[v.source].mainVoice == index)
            sources[v.source].mainVoice = -1;
        v.source = -1;
    }
    // Returns the first idle voice without marking it. Start has to follow under the same lock, or
    // the voice could be handed out twice.
    int Allocate() {
        for (int i = 0; i < kMaxVoices; ++i)
            if (!voices[i].active) return i;
        if (!warnedFull) {
            Log::Warning("AudioEngine: all " + std::to_string(kMaxVoices) +
                         " voices are playing; further sounds are dropped");
            warnedFull = true;
        }
        return -1;
    }
    void Start(int index, int source, bool main, std::shared_ptr<const AudioClip> clip,
               float scale) {
        Voice& v = voices[index];
        // The old clip may still be in use by a running mix, so it is retired instead of released.
        // Restarting the same clip keeps its reference.
        if (v.clip != clip) Retire(v);
        v.clip = std::move(clip);
        if (!v.active) v.fresh = true;  // a restart of a playing clip glides from its gain
        v.active = true;
        v.ended = false;
        v.main = main;
        v.source = source;
        v.scale = scale;
        v.position = 0;
        ++v.serial;
    }
    void Sync(Source& s) {
        const AudioPlayer& p = *s.owner;
        // A non-finite volume or pitch keeps the last good value, while pan, blend and distances
        // fall back to fixed defaults.
        s.volume = std::clamp(Finite(p.volume, s.volume), 0.0f, 1.0f);
        // A pitch of 0 holds the clip in place; negative values are raised to 0, so clips do not
        // run backward.
        s.pitch = std::clamp(Finite(p.pitch, s.pitch), 0.0f, kMaxPitch);
        s.mute = p.mute;
        s.loop = p.loop;
        s.group = p.outputGroup;
        // Balance: the far side fades out, the near side stays at full level.
        float pan = std::clamp(Finite(p.panStereo, 0.0f), -1.0f, 1.0f);
        float distanceGain = 1.0f;
        const float blend = std::clamp(Finite(p.spatialBlend, 0.0f), 0.0f, 1.0f);
        if (blend > 0.0f && hasListener) {
            // Undoing the listener's rotation puts the offset in the listener's own axes, where x
            // is the left-right direction.
            const Vec3 offset =
                glm::inverse(listenerRotation) * (p.WorldPosition() - listenerPosition);
            const float d = glm::length(offset);
            const float minD = std::max(Finite(p.minDistance, 1.0f), 0.01f);
            const float maxD = std::max(Finite(p.maxDistance, 500.0f), minD);
            if (std::isfinite(d)) {
                // The inverse-distance law of a point source, held at the two limits.
                distanceGain = 1.0f + (minD / std::clamp(d, minD, maxD) - 1.0f) * blend;
                // offset.x / d runs from -1 to 1 with the direction to the sound. At almost no
                // distance there is no direction, and the division is skipped.
                if (d > 1e-4f) pan = std::clamp(pan + blend * offset.x / d, -1.0f, 1.0f);
            }
        }
        // A pan of 0.5 gives left 0.5 and right 1; a pan of -1 gives left 1 and right 0.
        s.left = distanceGain * std::min(1.0f, 1.0f - pan);
        s.right = distanceGain * std::min(1.0f, 1.0f + pan);
    }
    // The source's clip voice, unless it ended or the player has been given another clip
    // since (a new clip stops the old one, as the engine sound's camera switch expects).
    const Voice* MainVoice(const Source& s) const {
        if (s.mainVoice < 0) return nullptr;
        const Voice& v = voices[s.mainVoice];
        if (!v.active || v.ended || !v.clip || v.clip != s.owner->clip) return nullptr;
        return &v;
    }
    // Voices that finished go back to the pool; clips no mix can still read are handed
    // to the caller to free outside the lock.
    void Reap(std::vector<std::shared_ptr<const AudioClip>>& freed) {
        // Ended voices are deactivated first, so their clips join the retired list in time to be
        // freed in this same pass when no mix is running.
        for (int i = 0; i < kMaxVoices; ++i)
            if (voices[i].active && voices[i].ended) Deactivate(i);
        auto keep = retired.begin();
        for (auto& r : retired) {
            if (r.epoch <= mixFinished)
                freed.push_back(std::move(r.clip));
            else
                *keep++ = std::move(r);
        }
        retired.erase(keep, retired.end());
    }

    void Mix(float* out, std::int64_t frames);
};

// Works in three steps: copy the playing voices into jobs under the lock, advance or render them
// without it so the game thread is not held up, then store the results under the lock again. A
// null out advances positions and produces no sound.
void AudioEngine::Impl::Mix(float* out, std::int64_t frames) {
    std::lock_guard render(renderMutex);
    if (out) std::fill(out, out + frames * kChannels, 0.0f);
    int count = 0;
    std::uint64_t epoch;
    {
        std::lock_guard lock(mutex);
        // Numbered under the same lock that guards the copying of the clip pointers, so a clip
        // retired later carries at least this epoch.
        epoch = ++mixStarted;
        const float listener = listenerVolume.load(std::memory_order_relaxed);
        for (int i = 0; i < kMaxVoices; ++i) {
            Voice& v = voices[i];
            if (!v.active || v.ended || !v.clip) continue;
            const Source& s = sources[v.source];
            // A muted voice is still mixed at zero gain, so its position keeps moving and unmuting
            // resumes where it would have been.
            const float gain =
                s.mute ? 0.0f : s.volume * v.scale * mixer.GroupGain(s.group) * listener;
            const float left = gain * s.left, right = gain * s.right;
            // Clip frames per output frame: a clip recorded at half the output rate steps by 0.5
            // at pitch 1 and by 1 at pitch 2.
            const double step = double(s.pitch) * v.clip->frequency() / kSampleRate;
            jobs[count++] = Job{i,
                                v.serial,
                                v.clip.get(),
                                v.position,
                                step,
                                v.main && s.loop,
                                false,
                                v.fresh ? left : v.lastLeft,
                                v.fresh ? right : v.lastRight,
                                left,
                                right};
        }
    }

    for (int j = 0; j < count; ++j) {
        Job& job = jobs[j];
        const std::int64_t length = job.clip->samples();
        // An empty clip ends at once; the interpolation below needs at least one frame.
        if (length <= 0) {
            job.ended = true;
            continue;
        }
        const double len = double(length);
        if (!out) {
            // Silent output: only the position moves.
            double pos = job.position + job.step * double(frames);
            if (pos >= len) {
                // The remainder also covers several rounds in one step: position 250 in a clip of
                // 100 frames becomes 50.
                if (job.loop)
                    pos = std::fmod(pos, len);
                else
                    job.ended = true;
            }
            job.position = pos;
            continue;
        }
        const float* data = job.clip->data().data();
        const int channels = job.clip->channels();
        double pos = job.position;
        for (std::int64_t f = 0; f < frames; ++f) {
            float gl = job.toLeft, gr = job.toRight;
            if (f < kRampFrames) {
                // Counting from f + 1 makes r exactly 1 on the last ramp frame, so the glide meets
                // the steady gain without a step.
                const float r = float(f + 1) / kRampFrames;
                gl = job.fromLeft + (job.toLeft - job.fromLeft) * r;
                gr = job.fromRight + (job.toRight - job.fromRight) * r;
            }
            const std::int64_t i0 = std::min<std::int64_t>(std::int64_t(pos), length - 1);
            // Linear interpolation: at position 10.25 the result is three quarters of frame 10 and
            // one quarter of frame 11.
            const float t = float(pos - double(i0));
            std::int64_t i1 = i0 + 1;
            // Past the last frame a loop blends into its first frame, which keeps the seam smooth;
            // otherwise the last frame is held.
            if (i1 >= length) i1 = job.loop ? 0 : i0;
            float* o = out + f * kChannels;
            if (channels == 1) {
                const float a = data[i0], b = data[i1];
                const float s = a + (b - a) * t;
                // Voices add up here, so the sum may pass 1; the device callback limits it.
                o[0] += s * gl;
                o[1] += s * gr;
            } else {
                const float* a = data + i0 * 2;
                const float* b = data + i1 * 2;
                o[0] += (a[0] + (b[0] - a[0]) * t) * gl;
                o[1] += (a[1] + (b[1] - a[1]) * t) * gr;
            }
            pos += job.step;
            if (pos >= len) {
                if (job.loop) {
                    pos = std::fmod(pos, len);
                } else {
                    job.ended = true;
                    break;
                }
            }
        }
        job.position = pos;
    }

    std::lock_guard lock(mutex);
    for (int j = 0; j < count; ++j) {
        const Job& job = jobs[j];
        Voice& v = voices[job.voice];
        if (v.serial != job.serial) continue;  // restarted or stopped meanwhile
        v.position = job.position;
        v.ended = job.ended;
        v.lastLeft = job.toLeft;
        v.lastRight = job.toRight;
        v.fresh = false;
    }
    // Set after the results are stored, under the same lock: from here on this mix reads no clip,
    // so Reap may free those retired up to its epoch.
    mixFinished = epoch;
}

AudioEngine::AudioEngine(Output output) : impl_(std::make_unique<Impl>()) {
    if (output == Output::Device) OpenDevice();
}

// The device is closed first so that no callback can run while the state is taken down. Players
// that outlive the engine are then detached, which turns their later calls into no-ops.
AudioEngine::~AudioEngine() {
    CloseDevice();
    for (auto& s : impl_->sources)
        if (s.alive && s.owner) {
            s.owner->engine_ = nullptr;
            s.owner->slot_ = -1;
        }
    if (gCurrent == this) gCurrent = nullptr;
}

bool AudioEngine::OpenDevice() {
    if (impl_->device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("AudioEngine: no audio output (") + SDL_GetError() +
                     "); playing silently");
        return false;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceBufferFrames;
    want.userdata = this;
    want.callback = [](void* user, Uint8* stream, int len) {
        auto* self = static_cast<AudioEngine*>(user);
        // len is in bytes over all channels: 8192 bytes of stereo floats are 1024 frames.
        const int frames = len / int(sizeof(float) * kChannels);
        auto* out = reinterpret_cast<float*>(stream);
        self->Render(out, frames);
        // Limiting happens here and not in Render, so a direct caller of Render gets the plain
        // sum.
        for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    };
    // No allowed changes: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Log::Warning(std::string("AudioEngine: cannot open the audio device (") + SDL_GetError() +
                     "); playing silently");
        // Balances the successful SDL_InitSubSystem above, since SDL counts these calls.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    impl_->device = device;
    // The device starts held: what already plays gets its samples made here, not in a mix.
    for (const auto& v : impl_->voices)
        if (v.active && v.clip) v.clip->data();
    Log::Info(std::string("AudioEngine: playing through ") + SDL_GetCurrentAudioDriver());
    SDL_PauseAudioDevice(device, impl_->paused ? 1 : 0);
    return true;
}

void AudioEngine::CloseDevice() {
    if (!impl_->device) return;
    SDL_CloseAudioDevice(impl_->device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->device = 0;
}

AudioEngine* AudioEngine::Current() { return gCurrent; }
void AudioEngine::SetCurrent(AudioEngine* engine) { gCurrent = engine; }

bool AudioEngine::HasDevice() const { return impl_->device != 0; }
AudioMixer& AudioEngine::Mixer() { return impl_->mixer; }
const AudioMixer& AudioEngine::Mixer() const { return impl_->mixer; }

void AudioEngine::Update(float dt) {
    // Declared outside the locked block, so the clips are destroyed after the mutex is released.
    std::vector<std::shared_ptr<const AudioClip>> freed;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& s : impl_->sources) {
            if (!s.alive) continue;
            impl_->Sync(s);
            // Drops a main voice that has ended or whose player now holds a different clip.
            if (s.mainVoice >= 0 && !impl_->MainVoice(s)) impl_->Deactivate(s.mainVoice);
        }
        impl_->Reap(freed);
    }
    // With a device the callback moves the voices, so advancing here as well would count time
    // twice. The negated comparison also rejects a NaN dt.
    if (impl_->device || impl_->paused || !(dt > 0.0f) || !std::isfinite(dt)) return;
    // A long stall advances at most ten seconds; the fraction carries to the next frame.
    impl_->pendingFrames =
        std::min(impl_->pendingFrames + double(dt) * kSampleRate, 10.0 * kSampleRate);
    // A thousandth of a frame of slack absorbs the rounding of float frame times.
    const auto frames = std::int64_t(impl_->pendingFrames + 1e-3);
    // May go slightly below zero: 799.9995 pending frames count as 800 and leave -0.0005, which
    // the next call makes up.
    impl_->pendingFrames -= double(frames);
    if (frames > 0) impl_->Mix(nullptr, frames);
}

void AudioEngine::Render(float* out, int frames) {
    if (!out || frames <= 0) return;
    impl_->Mix(out, frames);
}

void AudioEngine::SetPaused(bool paused) {
    // Without a device this flag alone does the pausing, as Update checks it; OpenDevice also
    // applies it to a newly opened device.
    impl_->paused = paused;
    if (impl_->device) SDL_PauseAudioDevice(impl_->device, paused ? 1 : 0);
}

bool AudioEngine::Paused() const { return impl_->paused; }

int AudioEngine::PlayingVoiceCount() const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const auto& v : impl_->voices) n += v.active && !v.ended;
    return n;
}

void AudioEngine::SetListenerVolume(float volume) {
    impl_->listenerVolume.store(std::clamp(Finite(volume, 1.0f), 0.0f, 1.0f),
                                std::memory_order_relaxed);
}

// Takes effect when a player is next synced, by Update or by starting a sound.
void AudioEngine::SetListenerPose(const Vec3& position, const Quat& rotation) {
    impl_->hasListener = true;
    impl_->listenerPosition = position;
    impl_->listenerRotation = rotation;
}

void AudioEngine::ClearListener() { impl_->hasListener = false; }

float AudioEngine::ListenerVolume() const {
    return impl_->listenerVolume.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------
// AudioPlayer: the game-thread side of a source.

AudioPlayer::AudioPlayer(AudioEngine* engine) : engine_(engine ? engine : AudioEngine::Current()) {
    if (!engine_) return;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    if (!impl.freeSources.empty()) {
        slot_ = impl.freeSources.back();
        impl.freeSources.pop_back();
    } else {
        slot_ = int(impl.sources.size());
        impl.sources.emplace_back();
    }
    // A reused slot is reset so that nothing of its former player carries over.
    impl.sources[slot_] = AudioEngine::Impl::Source{};
    impl.sources[slot_].alive = true;
    impl.sources[slot_].owner = this;
}

AudioPlayer::~AudioPlayer() {
    if (!engine_) return;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    // Voices must be stopped before the slot is given back, or the next player to get it would own
    // them.
    for (int i = 0; i < AudioEngine::kMaxVoices; ++i)
        if (impl.voices[i].active && impl.voices[i].source == slot_) impl.Deactivate(i);
    impl.sources[slot_] = AudioEngine::Impl::Source{};
    impl.freeSources.push_back(slot_);
}

void AudioPlayer::Play() {
    if (!engine_ || !clip) return;
    auto& impl = *engine_->impl_;
    if (impl.device) clip->data();  // a deferred clip is made here, before any mix reads it
    std::lock_guard lock(impl.mutex);
    auto& source = impl.sources[slot_];
    // Copies the settings now, so the first mix uses them without waiting for the next Update.
    impl.Sync(source);
    // An existing main voice is reused, which restarts the clip instead of layering a second copy.
    int index = source.mainVoice;
    if (index < 0) index = impl.Allocate();
    if (index < 0) return;
    impl.Start(index, slot_, true, clip, 1.0f);
    source.mainVoice = index;
}

void AudioPlayer::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("AudioSource: PlayOneShot was called without a clip");
        return;
    }
    if (!engine_) return;
    auto& impl = *engine_->impl_;
    if (impl.device) oneShot->data();
    std::lock_guard lock(impl.mutex);
    impl.Sync(impl.sources[slot_]);
    // Each one-shot takes its own voice, so several may overlap with each other and with the main
    // clip.
    const int index = impl.Allocate();
    if (index < 0) return;
    // The scale has no upper limit; a non-finite or negative one gives silence.
    impl.Start(index, slot_, false, oneShot, std::max(Finite(volumeScale, 0.0f), 0.0f));
}

// Stops one-shots as well as the main clip, at once and without a fade.
void AudioPlayer::Stop() {
    if (!engine_) return;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    for (int i = 0; i < AudioEngine::kMaxVoices; ++i)
        if (impl.voices[i].active && impl.voices[i].source == slot_) impl.Deactivate(i);
}

bool AudioPlayer::IsPlaying() const {
    if (!engine_) return false;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    const auto& source = impl.sources[slot_];
    if (impl.MainVoice(source)) return true;
    for (int i = 0; i < AudioEngine::kMaxVoices; ++i) {
        const auto& v = impl.voices[i];
        // The main voice is skipped because MainVoice has already rejected it, for instance after
        // the player's clip was swapped.
        if (v.active && !v.ended && v.source == slot_ && i != source.mainVoice) return true;
    }
    return false;
}

float AudioPlayer::GetTime() const {
    if (!engine_) return 0.0f;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    const auto* v = impl.MainVoice(impl.sources[slot_]);
    // The position is as of the last finished mix, so it advances in steps of a buffer.
    return v ? float(v->position / v->clip->frequency()) : 0.0f;
}

void AudioPlayer::SetTime(float seconds) {
    if (!engine_ || !std::isfinite(seconds)) return;
    auto& impl = *engine_->impl_;
    std::lock_guard lock(impl.mutex);
    const int index = impl.sources[slot_].mainVoice;
    if (index < 0) return;
    auto& v = impl.voices[index];
    if (!v.active || !v.clip) return;
    // The last frame is the furthest target: seeking beyond a clip of 100 frames lands on frame
    // 99, and an empty clip gives 0.
    const double last = double(std::max<std::int64_t>(v.clip->samples() - 1, 0));
    v.position = std::clamp(double(seconds) * v.clip->frequency(), 0.0, last);
    // A voice that has ended but has not been reaped yet plays on from the new position.
    v.ended = false;
    // Keeps a mix in progress from overwriting the new position with its own.
    ++v.serial;
}

}  // namespace kemudi
