#include <gtest/gtest.h>

#include "engine/anim/ParticleEmitter.h"

using namespace kemudi;

namespace {

void Steps(ParticleEmitter& e, int steps, float dt, const Vec3& at = Vec3(0),
           const Quat& rot = Quat(1, 0, 0, 0)) {
    for (int i = 0; i < steps; ++i) e.Simulate(dt, at, rot);
}

}  // namespace

TEST(ParticleEmitter, EmitsAtItsRateWhilePlayingAndParticlesOutliveStop) {
    ParticleEmitter mud;
    mud.rateOverTime = 100;
    mud.startLifetimeMin = mud.startLifetimeMax = 0.31f;
    mud.startSpeedMin = mud.startSpeedMax = 2;
    mud.coneAngle = 0;
    EXPECT_FALSE(mud.IsPlaying());
    Steps(mud, 5, 0.02f);
    EXPECT_EQ(mud.ParticleCount(), 0);

    mud.Play();
    Steps(mud, 10, 0.02f);
    EXPECT_TRUE(mud.IsPlaying());
    EXPECT_EQ(mud.ParticleCount(), 20);
    // The first ones left 0.18 s ago along +z at 2 m/s.
    EXPECT_NEAR(mud.Particles()[0].position.z, 0.36f, 1e-4f);
    EXPECT_NEAR(mud.Particles()[0].position.x, 0.0f, 1e-6f);

    // Starting what already plays changes nothing (the mud check does it every frame).
    const float t = mud.CycleTime();
    mud.Play();
    EXPECT_EQ(mud.CycleTime(), t);

    mud.Stop();
    EXPECT_FALSE(mud.IsPlaying());
    EXPECT_FALSE(mud.IsEmitting());
    EXPECT_TRUE(mud.IsAlive());
    Steps(mud, 10, 0.02f);
    EXPECT_EQ(mud.ParticleCount(), 12);  // those of the first four steps died, no new ones
    Steps(mud, 15, 0.02f);
    EXPECT_EQ(mud.ParticleCount(), 0);
    EXPECT_FALSE(mud.IsAlive());

    mud.Play();
    Steps(mud, 1, 0.02f);
    mud.Stop(true);
    EXPECT_EQ(mud.ParticleCount(), 0);
}

TEST(ParticleEmitter, BurstsFireOncePerCycleAndTheCapHolds) {
    struct Case {
        bool looping;
        int maxParticles;
        int expected;
    };
    const Case cases[] = {{true, 1000, 13}, {true, 12, 12}, {false, 1000, 5}};
    for (const Case& c : cases) {
        ParticleEmitter exhaust;
        exhaust.duration = 1;
        exhaust.looping = c.looping;
        exhaust.rateOverTime = 0;
        exhaust.bursts = {{0.0f, 3}, {0.5f, 2}};
        exhaust.startLifetimeMin = exhaust.startLifetimeMax = 100;
        exhaust.maxParticles = c.maxParticles;
        exhaust.Play();
        Steps(exhaust, 5, 0.5f);  // 2.5 s: three cycles begun
        EXPECT_EQ(exhaust.ParticleCount(), c.expected) << c.looping << " " << c.maxParticles;
    }

    // A one-cycle system stops by itself once its last particle has died.
    ParticleEmitter puff;
    puff.looping = false;
    puff.duration = 0.1f;
    puff.rateOverTime = 100;
    puff.startLifetimeMin = puff.startLifetimeMax = 0.2f;
    puff.Play();
    Steps(puff, 10, 0.02f);
    EXPECT_TRUE(puff.IsPlaying());
    EXPECT_FALSE(puff.IsEmitting());
    Steps(puff, 10, 0.02f);
    EXPECT_FALSE(puff.IsPlaying());
}

TEST(ParticleEmitter, GravitySpaceAndSeedShapeTheFlight) {
    ParticleEmitter drop;
    drop.gravityModifier = 1;
    drop.startSpeedMin = drop.startSpeedMax = 0;
    drop.startLifetimeMin = drop.startLifetimeMax = 5;
    drop.Simulate(0.0f, Vec3(0, 10, 0));
    drop.Emit(1);
    Steps(drop, 100, 0.01f, Vec3(0, 10, 0));
    EXPECT_NEAR(drop.Particles()[0].position.y, 10.0f - 4.905f, 0.06f);

    // World space: particles stay behind a moving emitter; local space: they move with it.
    for (auto space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
        ParticleEmitter e;
        e.simulationSpace = space;
        e.startSpeedMin = e.startSpeedMax = 0;
        e.Simulate(0.0f, Vec3(5, 0, 0));
        e.Emit(1);
        e.Simulate(0.1f, Vec3(10, 0, 0));
        // Local positions are relative: the renderer adds the emitter's pose.
        EXPECT_EQ(e.Particles()[0].position.x,
                  space == ParticleSimulationSpace::World ? 5.0f : 0.0f);
    }

    // Direction follows the emitter's rotation (+z turned 90 degrees about y is +x).
    ParticleEmitter side;
    side.coneAngle = 0;
    side.startSpeedMin = side.startSpeedMax = 1;
    side.Simulate(0.0f, Vec3(0), Quaternion::AngleAxis(90, Vec::Up));
    side.Emit(1);
    EXPECT_NEAR(side.Particles()[0].velocity.x, 1.0f, 1e-5f);

    ParticleEmitter a, b;
    for (auto* e : {&a, &b}) {
        e->SetRandomSeed(42);
        e->coneAngle = 30;
        e->startSpeedMin = 1;
        e->startSpeedMax = 3;
        e->Play();
        Steps(*e, 20, 0.05f);
    }
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    ASSERT_GT(a.ParticleCount(), 0);
    for (int i = 0; i < a.ParticleCount(); ++i) {
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
        const Vec3 v = a.Particles()[i].velocity;
        // Within the cone: at most 30 degrees off +z.
        EXPECT_GE(v.z / glm::length(v), std::cos(30.0f * Mathf::Deg2Rad) - 1e-5f);
    }
}
