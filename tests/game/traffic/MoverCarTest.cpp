/*
 * Drives MoverCar, the part that walks a car along the points of a TrafficPath, without any
 * physics. Tests place a walker by hand, run a fixed step and read which point and lane it now
 * aims at. Coming within 5 m of a point moves the target on; at a lane's last point the car takes
 * a continuation, restarts its lane or is removed. Lanes are created inside Load, and their
 * nextPaths are linked afterwards, once the pointers are filled in.
 */
#include <gtest/gtest.h>

#include "TrafficFixture.h"

using namespace kemudi;
using kemudi::test::TrafficFixture;

namespace {

using Mover = TrafficFixture;

// A car that is only a lane walker, placed by hand (no physics moves it).
MoverCar& Walker(TrafficPath& path, int target, const Vec3& at) {
    auto& car = GameObject::Create("Car");
    car.transform().SetPosition(at);
    auto& m = car.AddComponent<MoverCar>();
    // The lane has to be set before the first step, because a mover that finds none removes its
    // car.
    m.trafficPath = &path;
    m.targetPoint = target;
    return m;
}

}  // namespace

TEST(MoverCarAngle, CheckAngleCases) {
    struct Case {
        Vec3 a, b, c;
        float deg;
    };
    // The angle is taken at b, between the directions to a and to c. In the bend case these are
    // (0, 0, 10) and (10, 0, 10), which gives 45; measured at a it would be 90. When a and b
    // coincide there is no direction to compare, and the result is 0.
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 0, 20}, 0.0f},     // straight ahead
        {{0, 0, 10}, {0, 0, 0}, {10, 0, 10}, 45.0f},   // bend
        {{0, 0, 10}, {0, 0, 0}, {0, 0, -10}, 180.0f},  // behind
        {{0, 0, 0}, {0, 0, 0}, {5, 0, 5}, 0.0f},       // standing on the target
    };
    for (const Case& c : cases) EXPECT_NEAR(MoverCar::CheckAngle(c.a, c.b, c.c), c.deg, 1e-3f);
}

TEST_F(Mover, HeadsForTheNextPointAndAdvancesWithin5m) {
    TrafficPath* path = nullptr;
    Load([&] { path = &Lane({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {0, 0, 60}}); });
    auto& m = Walker(*path, 2, {0, 0, 20});
    rt.FixedSteps(1);
    EXPECT_EQ(m.targetPoint, 2);
    EXPECT_EQ(m.targetPointsTotal, 4);
    EXPECT_EQ(m.finishPos, Vec3(0, 0, 40));
    EXPECT_EQ(m.start, Vec3(0, 0, 20));

    m.transform().SetPosition({0, 0, 34.99f});  // 5.01 m short
    rt.FixedSteps(1);
    EXPECT_EQ(m.targetPoint, 2);
    // Now 4.99 m short of the point at z = 40, just inside the limit, so the same step moves the
    // target on to the point at z = 60.
    m.transform().SetPosition({0, 0, 35.01f});
    rt.FixedSteps(1);
    EXPECT_EQ(m.targetPoint, 3);
    EXPECT_EQ(m.finishPos, Vec3(0, 0, 60));
}

TEST_F(Mover, BendAheadSetsBreaking) {
    TrafficPath* path = nullptr;
    Load([&] { path = &Lane({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {20, 0, 60}}); });
    auto& m = Walker(*path, 1, {0, 0, 0});
    rt.FixedSteps(1);
    EXPECT_FALSE(m.Breaking);  // 20 ahead, then 40 ahead: straight
    // Only 4 m from point 1, so the step first advances to point 2 and then looks at the bend.
    // From here point 2 is straight ahead, while point 3 is 20 across and 44 forward, an angle of
    // about 24 degrees.
    m.transform().SetPosition({0, 0, 16});
    rt.FixedSteps(1);  // target 2 at 24 m ahead, then the bend
    EXPECT_EQ(m.targetPoint, 2);
    EXPECT_TRUE(m.Breaking);
}

TEST_F(Mover, LastPointWithoutContinuationRemovesTheCar) {
    TrafficPath* path = nullptr;
    Load([&] { path = &Lane({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}); });
    // Already 2 m from the last point of a lane with no nextPaths, so a single step is enough to
    // end the trip.
    auto& m = Walker(*path, 2, {0, 0, 38});
    Ref<GameObject> car(&m.gameObject());
    rt.FixedSteps(1);
    EXPECT_FALSE(car);
}

namespace {
struct ForkCase {
    const char* lane;
    int taken;  // index into {first, second}; -1: the car restarts its own lane
};
class Forks : public TrafficFixture, public ::testing::WithParamInterface<ForkCase> {};
}  // namespace

TEST_P(Forks, LaneNameChoosesTheContinuationAtEveryFork) {
    TrafficPath *start = nullptr, *first = nullptr, *second = nullptr, *after[2] = {};
    Load([&] {
        start = &Lane({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, GetParam().lane);
        // Both continuations begin at the same point, so position cannot decide between them.
        // Their names are the reverse of the lanes that lead to them: a car from Kiri takes the
        // one named Kanan, so the choice goes by order in nextPaths and not by a matching name.
        first = &Lane({{0, 0, 44}, {-10, 0, 60}, {-20, 0, 80}}, "Kanan");
        second = &Lane({{0, 0, 44}, {10, 0, 60}, {20, 0, 80}}, "Kiri");
        after[0] = &Lane({{-20, 0, 84}, {-20, 0, 100}}, "Kiri");
        after[1] = &Lane({{-20, 0, 84}, {-30, 0, 100}}, "Kiri");
    });
    start->nextPaths = {first, second};
    first->nextPaths = {after[0], after[1]};
    second->nextPaths = {after[0], after[1]};
    auto& m = Walker(*start, 2, {0, 0, 30});
    rt.FixedSteps(1);
    m.transform().SetPosition({0, 0, 39});
    rt.FixedSteps(1);
    TrafficPath* expected = GetParam().taken == 0 ? first : GetParam().taken == 1 ? second : start;
    EXPECT_EQ(m.trafficPath.Get(), expected);
    EXPECT_EQ(m.targetPoint, 0);
    // Posisi keeps the name of the lane the car started on, even though trafficPath may already
    // point to another.
    EXPECT_EQ(m.Posisi, GetParam().lane);
    // A car that restarted its own lane has no second fork to check.
    if (GetParam().taken < 0) return;
    // The second fork decides by the spawn lane too, not by the lane being driven.
    for (int k = 0; k < 3; ++k) {
        // Sets the car on each point in turn, one step for each. The third is the end of the lane,
        // where the next fork is decided.
        m.transform().SetPosition(expected->pathPositions[k]->transform().Position());
        rt.FixedSteps(1);
    }
    EXPECT_EQ(m.trafficPath.Get(), after[GetParam().taken]);
    // Both lanes of the second fork share their first point and part only at the second, so this
    // position tells them apart.
    EXPECT_EQ(m.nextFinishPos, after[GetParam().taken]->pathPositions[1]->transform().Position());
}

INSTANTIATE_TEST_SUITE_P(Mover, Forks,
                         ::testing::Values(ForkCase{"Kiri", 0}, ForkCase{"Kanan", 1},
                                           ForkCase{"Tengah", -1}),
                         [](const auto& info) { return std::string(info.param.lane); });

TEST_F(Mover, SingleContinuationIsTakenWhateverTheName) {
    TrafficPath *start = nullptr, *next = nullptr;
    Load([&] {
        // With two continuations this name would send the car back to the start of its lane, so
        // reaching next shows that the name plays no part when there is only one.
        start = &Lane({{0, 0, 0}, {0, 0, 20}}, "Tengah");
        next = &Lane({{0, 0, 24}, {0, 0, 60}});
    });
    start->nextPaths = {next};
    auto& m = Walker(*start, 1, {0, 0, 18});
    rt.FixedSteps(2);
    EXPECT_EQ(m.trafficPath.Get(), next);
    // The car still stands at z = 18, which is 6 m from this point, so the second step does not
    // advance past it.
    EXPECT_EQ(m.finishPos, Vec3(0, 0, 24));
}

TEST_F(Mover, CarWithoutALaneRemovesItself) {
    Load([] {});
    auto& car = GameObject::Create("Car");
    car.AddComponent<MoverCar>();
    Ref<GameObject> ref(&car);
    rt.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no lane"));
}
