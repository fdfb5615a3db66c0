#pragma once
// Particle simulation (mud thrown from wheels, exhaust smoke): emission over time and
// in bursts from a cone or sphere, gravity, lifetime, size and alpha over life. Keeps
// positions for a renderer to draw; draws nothing itself. ParticleSystem is this plus
// the component lifecycle. Random draws come from its own seeded generator, so a run
// repeats exactly.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 0.1f;
    float size = 0.1f;
    Color color{};
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Cone, Sphere };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
};

class ParticleEmitter {
public:
    ParticleEmitter() = default;
    virtual ~ParticleEmitter() = default;

    // Main settings.
    float duration = 5.0f;  // one cycle, seconds
    bool looping = true;
    float startDelay = 0.0f;
    float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;
    float startSpeedMin = 5.0f, startSpeedMax = 5.0f;
    float startSizeMin = 0.1f, startSizeMax = 0.1f;
    Color startColor{};
    float gravityModifier = 0.0f;  // times 9.81 m/s^2 downward
    float drag = 0.0f;             // per second
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    // Emission.
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    // Shape: particles leave along +z of the emitter, spread within the cone.
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;  // degrees from the axis
    float radius = 0.0f;      // of the cone's base disc or of the sphere
    // Over lifetime: size and alpha move linearly from start to these factors.
    float endSizeFactor = 1.0f;
    float endAlphaFactor = 1.0f;

    void Play();
    // Stops emitting; live particles finish their lives unless clear is set.
    void Stop(bool clear = false);
    void Pause();
    void Clear();
    // Emits count particles at once (also while stopped).
    void Emit(int count);
    void SetRandomSeed(std::uint32_t seed) { rng_ = seed ? seed : 1u; }

    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsEmitting() const { return playing_ && !paused_ && (looping || time_ < duration); }
    bool IsAlive() const { return !particles_.empty() || IsEmitting(); }
    int ParticleCount() const { return int(particles_.size()); }
    float CycleTime() const { return time_; }  // seconds into the current cycle
    std::span<const Particle> Particles() const { return particles_; }

    // Advances by dt with the emitter at this pose (world space). In local simulation
    // space particle positions stay relative to the emitter.
    void Simulate(float dt, const Vec3& emitterPosition = Vec3(0),
                  const Quat& emitterRotation = Quat(1, 0, 0, 0));

private:
    float Random01();
    float Range(float lo, float hi) { return lo + (hi - lo) * Random01(); }
    void Spawn(const Vec3& origin, const Quat& rotation);

    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false;
    float time_ = 0.0f, delayLeft_ = 0.0f, emitCarry_ = 0.0f;
    std::size_t nextBurst_ = 0;
    bool moved_ = false;  // a pose has been seen: spread new particles along the move
    std::uint32_t rng_ = 0x9E3779B9u;
    Vec3 lastPosition_{0, 0, 0};
    Quat lastRotation_{1, 0, 0, 0};
};

}  // namespace kemudi
