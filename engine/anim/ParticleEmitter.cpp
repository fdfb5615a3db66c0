/*
 * Emits and moves particles on the CPU. Play sets up the emission clock and sorts the bursts;
 * after that the owner calls Simulate with the emitter's pose, which ages, moves and removes the
 * living particles and then spawns new ones. Rate and bursts are added up into one count per step,
 * and each particle gets its random start values in Spawn, which also enforces the cap. Emit
 * spawns directly at the pose last given to Simulate.
 */
#include "engine/anim/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;
constexpr int kParticleLimit = 100000;

Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
}  // namespace

float ParticleEmitter::Random01() {
    // xorshift32: small, fast and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    playing_ = true;
    time_ = 0.0f;
    delayLeft_ = std::max(startDelay, 0.0f);
    emitCarry_ = 0.0f;
    nextBurst_ = 0;
    // Simulate stops at the first burst that lies ahead, so the list must be in time order.
    std::stable_sort(
        bursts.begin(), bursts.end(),
        [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleEmitter::Stop(bool clear) {
    // Living particles aren't frozen: with the pause lifted too, Simulate lets them age and die.
    playing_ = false;
    paused_ = false;
    if (clear) Clear();
}

void ParticleEmitter::Pause() {
    if (playing_) paused_ = true;
}

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn(lastPosition_, lastRotation_);
}

void ParticleEmitter::Spawn(const Vec3& origin, const Quat& rotation) {
    if (int(particles_.size()) >= std::clamp(maxParticles, 0, kParticleLimit)) return;
    Vec3 dir, offset;
    if (shape == ParticleShape::Sphere) {
        const float z = Range(-1.0f, 1.0f), phi = Range(0.0f, kTwoPi);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(r * std::cos(phi), r * std::sin(phi), z);
        // The cube root fills the volume evenly: a random 0.125 lands at half the radius. The disc
        // below uses a square root for the same reason.
        offset = dir * (radius * std::cbrt(Random01()));
    } else {
        // Uniform over the spherical cap around +z.
        const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 90.0f) * Mathf::Deg2Rad);
        const float cosT = 1.0f - Random01() * (1.0f - cosMax);
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = Range(0.0f, kTwoPi);
        dir = Vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
        const float r = radius * std::sqrt(Random01()), a = Range(0.0f, kTwoPi);
        offset = Vec3(r * std::cos(a), r * std::sin(a), 0.0f);
    }
    Particle p;
    const float speed = Range(startSpeedMin, startSpeedMax);
    // Simulate divides the age by this, so it must not reach zero.
    p.lifetime = std::max(Range(startLifetimeMin, startLifetimeMax), 1e-3f);
    p.startSize = p.size = std::max(Range(startSizeMin, startSizeMax), 0.0f);
    p.color = startColor;
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = origin + Rotate(rotation, offset);
        p.velocity = Rotate(rotation, dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleEmitter::Simulate(float dt, const Vec3& emitterPosition, const Quat& emitterRotation) {
    // The first call has no earlier position, so it starts at the current one instead of trailing
    // in from an unset point.
    const Vec3 fromPosition = moved_ ? lastPosition_ : emitterPosition;
    lastPosition_ = emitterPosition;
    lastRotation_ = emitterRotation;
    moved_ = true;
    // The pose is stored before this return, so resuming doesn't draw a trail across the distance
    // moved while paused.
    if (!std::isfinite(dt) || dt <= 0.0f || paused_) return;

    Vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    if (simulationSpace == ParticleSimulationSpace::Local)
        gravity = glm::inverse(emitterRotation) * gravity;
    // Clamped at zero because strong drag on a long step would otherwise reverse the velocity.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        const float t = std::min(p.age / p.lifetime, 1.0f);
        p.size = p.startSize * (1.0f + (endSizeFactor - 1.0f) * t);
        p.color.a = startColor.a * (1.0f + (endAlphaFactor - 1.0f) * t);
    }
    // Removing before spawning frees room under the cap for this step's new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    float emitDt = dt;
    if (delayLeft_ > 0.0f) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f) return;
        // Only the time past the delay emits: with 0.1 left and a step of 0.25, that is 0.15.
        emitDt = -delayLeft_;
        delayLeft_ = 0.0f;
    }
    const float cycle = std::max(duration, 1e-3f);
    int count = 0;
    float remaining = emitDt;
    // Walk through cycle ends so that bursts fire once per cycle, even on a long step.
    for (int guard = 0; remaining > 0.0f && guard < 64; ++guard) {
        if (!looping && time_ >= cycle) break;
        // At time 0.9 of a 1 s cycle, a 0.3 step splits into 0.1 up to the end and 0.2 in the next
        // cycle.
        const float slice = std::min(remaining, cycle - time_);
        emitCarry_ += std::max(rateOverTime, 0.0f) * slice;
        const float end = time_ + slice;
        for (; nextBurst_ < bursts.size(); ++nextBurst_) {
            if (bursts[nextBurst_].time >= end) break;
            count += std::max(bursts[nextBurst_].count, 0);
        }
        time_ = end;
        remaining -= slice;
        if (time_ >= cycle && looping) {
            time_ -= cycle;
            nextBurst_ = 0;
        }
    }
    const int fromRate = int(emitCarry_);
    // The fraction is carried over: 2.5 due gives 2 now and leaves 0.5 for later steps.
    emitCarry_ -= float(fromRate);
    count = std::min(count + fromRate, kParticleLimit);
    // Spread new particles along the emitter's move so a fast wheel leaves a trail.
    for (int i = 0; i < count; ++i) {
        const float f = float(i + 1) / float(count);
        Spawn(fromPosition + (emitterPosition - fromPosition) * f, emitterRotation);
    }
    // A one-shot effect counts as playing until its last particle is gone.
    if (!looping && time_ >= cycle && particles_.empty()) playing_ = false;
}

}  // namespace kemudi
