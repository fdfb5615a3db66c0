#include <gtest/gtest.h>

#include "TrafficFixture.h"
#include "engine/core/Time.h"

#include <algorithm>

using namespace kemudi;
using kemudi::test::TrafficFixture;

namespace {

using Spawning = TrafficFixture;

// A lane along +x at the given distances from a player at the origin.
std::vector<Vec3> PointsAt(std::initializer_list<float> xs) {
    std::vector<Vec3> out;
    for (float x : xs) out.push_back({x, 0, 0});
    return out;
}

std::vector<int> TargetsOfCars() {
    std::vector<int> out;
    for (auto* go : GameObject::FindGameObjectsWithTag("Car"))
        if (auto* m = go->GetComponent<MoverCar>()) out.push_back(m->targetPoint);
    // Sorted so that the result does not hang on the order in which the scene returns its cars;
    // expected lists are ascending.
    std::sort(out.begin(), out.end());
    return out;
}

struct InitialCase {
    const char* name;
    std::vector<float> xs;     // point distances from the player, in lane order
    std::vector<int> targets;  // targetPoint of every car spawned on the first frame
};

class InitialPass : public TrafficFixture, public ::testing::WithParamInterface<InitialCase> {};

}  // namespace

TEST_P(InitialPass, SpawnsOnInnerPointsStrictlyWithin350m) {
    const InitialCase& c = GetParam();
    RegisterStandInCar();
    Load([&] {
        Folder();
        Player({0, 0, 0});
        std::vector<Vec3> pts;
        for (float x : c.xs) pts.push_back({x, 0, 0});
        Lane(pts);
    });
    EXPECT_EQ(TargetsOfCars(), c.targets);
}

// End points do not spawn, and a car on point i gets targetPoint i + 1: with distances 0, 100,
// 200, 300 the inner points 1 and 2 give {2, 3}. In the last case point 1 spawns first, and its
// car, 30 m away, blocks point 2.
INSTANTIATE_TEST_SUITE_P(
    Spawning, InitialPass,
    ::testing::Values(InitialCase{"TwoPointsNothing", {100, 200}, {}},
                      InitialCase{"ThreePointsOnlyMiddle", {100, 200, 300}, {2}},
                      InitialCase{"FourPointsBothInner", {0, 100, 200, 300}, {2, 3}},
                      InitialCase{"JustInside", {0, 349.9f, 1000}, {2}},
                      InitialCase{"At350Nothing", {0, 350.0f, 1000}, {}},
                      InitialCase{"NeighbourWithin35mBlocked", {0, 100, 130, 500}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, SpawnedCarSitsOnItsPointInTheTrafficFolder) {
    RegisterStandInCar();
    GameObject* folder = nullptr;
    TrafficPath* path = nullptr;
    Load([&] {
        folder = &Folder();
        Player({0, 0, 0});
        auto& lane = GameObject::Create("Kanan");
        for (int i = 0; i < 3; ++i) {
            auto& p = GameObject::Create("P" + std::to_string(i), &lane.transform());
            p.transform().SetPosition({0, 0, 50.0f * i});
            // The lane runs along +z, which is yaw 0, while its points are turned by 90 degrees.
            // The angle checked below therefore has to come from the point and not from the
            // direction of travel.
            p.transform().SetEulerAngles({0, 90, 0});
        }
        path = &lane.AddComponent<TrafficPath>();
        path->TrafficLeft();
    });
    auto cars = GameObject::FindGameObjectsWithTag("Car");
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->transform().Parent(), &folder->transform());
    EXPECT_NEAR(Vector3::Distance(cars[0]->transform().Position(), {0, 0, 50}), 0.0f, 1e-3f);
    EXPECT_NEAR(cars[0]->transform().EulerAngles().y, 90.0f, 1e-2f);
    auto* mover = cars[0]->GetComponent<MoverCar>();
    EXPECT_EQ(mover->trafficPath.Get(), path);
    EXPECT_EQ(mover->targetPoint, 2);
    EXPECT_EQ(mover->Posisi, "Kanan");
    EXPECT_NEAR(path->JarakPlayer, 50.0f, 1e-3f);
}

namespace {
struct BlockCase {
    int layer;
    size_t cars;
};
class Blocking : public TrafficFixture, public ::testing::WithParamInterface<BlockCase> {};
}  // namespace

TEST_P(Blocking, OnlyCollidersOnTheMaskedLayersBlockAPoint) {
    RegisterStandInCar();
    Load([&] {
        Folder();
        Player({0, 0, 0});
        auto& parked = GameObject::Create("Parked");
        // The object has neither the Car tag nor a MoverCar, so it is not counted itself and only
        // its layer makes the difference between the cases.
        parked.layer = GetParam().layer;
        parked.transform().SetPosition({0, 0, 130});  // 30 m from the inner point
        parked.AddComponent<BoxCollider>();
        Lane({{0, 0, 0}, {0, 0, 100}, {0, 0, 500}});
    });
    EXPECT_EQ(TargetsOfCars().size(), GetParam().cars);
}

INSTANTIATE_TEST_SUITE_P(Spawning, Blocking,
                         ::testing::Values(BlockCase{6, 0}, BlockCase{0, 1}, BlockCase{2, 1}),
                         [](const auto& info) {
                             return "Layer" + std::to_string(info.param.layer);
                         });

TEST_F(Spawning, NoCarBeyondTheLiveCarLimit) {
    RegisterStandInCar();
    const int saved = TrafficPath::maxCars;
    // Set before Load, because the first batch spawns during it. The points stand 80 m apart, so
    // none blocks another, and the inner ones at 80, 160, 240 and 320 m all lie under 350 m.
    TrafficPath::maxCars = 2;
    Load([&] {
        Folder();
        Player({0, 0, 0});
        std::vector<Vec3> points;
        for (int i = 0; i < 6; ++i) points.push_back({0, 0, 80.0f * i});
        Lane(points);
    });
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car").size(), 2u);  // four points were free
    // The limit is static and would carry over into later tests. The check above is an EXPECT,
    // which does not return, so this line runs even when it fails.
    TrafficPath::maxCars = saved;
}

TEST_F(Spawning, OnlineGameNeverSpawnsWhateverTheLaneSays) {
    RegisterStandInCar();
    Prefs::SetString("GameType", "Online");
    TrafficPath* path = nullptr;
    Load([&] {
        Folder();
        Player({0, 0, 0});
        path = &Lane(PointsAt({0, 100, 200, 320, 1000}));
        path->reSpawn = true;
    });
    // Moves the last inner point from 320 to 330 m away, still inside the spawn ring, so the timed
    // pass has a candidate during these 12 s.
    GameObject::FindWithTag("Player")->transform().SetPosition({-10, 0, 0});
    rt.FixedSteps(600);
    EXPECT_FALSE(path->reSpawn);
    EXPECT_EQ(CarCount(), 0);
}

TEST_F(Spawning, LaneWithoutPlayerOnItsFirstFrameNeverSpawns) {
    RegisterStandInCar();
    Load([&] { Lane(PointsAt({0, 100, 200})); });
    // Created after Load, so the lane has already had its first frame. The inner point at 100 m
    // would qualify for a first batch, but none is made up later.
    Player({0, 0, 0});
    rt.FixedSteps(400);
    EXPECT_EQ(CarCount(), 0);
}

namespace {
struct RingCase {
    const char* name;
    std::vector<float> ring;  // distances of the inner points once the player has moved
    // A byThen of 0 means that no car is expected at all; the test then stops after notBefore.
    float notBefore, byThen;  // seconds: no car yet, then the first car
};
class ContinuousPass : public TrafficFixture, public ::testing::WithParamInterface<RingCase> {};
}  // namespace

// Each ring point adds the step time to one shared timer, so two points fill it twice as fast. At
// 0.02 s a step, one point is due near step 250 and checked at about 245 and 255; two are due near
// 125 and checked at about 120 and 130.
TEST_P(ContinuousPass, SpawnsInTheRingWhenTheSharedTimerPassesFiveSeconds) {
    const RingCase& c = GetParam();
    RegisterStandInCar();
    // The lane starts far from the player (no first-frame batch), then the player moves
    // so that its inner points lie at the case's distances.
    std::vector<Vec3> pts{{0, 0, 5000}};
    for (float d : c.ring) pts.push_back({d, 0, 0});
    pts.push_back({0, 0, 6000});
    Load([&] {
        Folder();
        Player({0, 0, 10000});
        Lane(pts);
    });
    EXPECT_EQ(CarCount(), 0);
    GameObject::FindWithTag("Player")->transform().SetPosition({0, 0, 0});
    const int before = static_cast<int>(c.notBefore / 0.02f);
    rt.FixedSteps(before);
    EXPECT_EQ(CarCount(), 0);
    if (c.byThen > 0) {
        rt.FixedSteps(static_cast<int>(c.byThen / 0.02f) - before);
        EXPECT_EQ(CarCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spawning, ContinuousPass,
    ::testing::Values(RingCase{"OnePointFiveSeconds", {350}, 4.9f, 5.1f},
                      RingCase{"TwoPointsTwoAndAHalfSeconds", {320, 390}, 2.4f, 2.6f},
                      RingCase{"JustAbove300", {300.5f}, 4.9f, 5.1f},
                      RingCase{"JustBelow400", {399.5f}, 4.9f, 5.1f},
                      RingCase{"Exactly300Never", {300.0f}, 12.0f, 0},
                      RingCase{"Exactly400Never", {400.0f}, 12.0f, 0},
                      RingCase{"InsideRingNever", {250.0f}, 12.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, ABlockedRingPointPassesTheDueSpawnToTheNextClearOne) {
    RegisterStandInCar();
    Load([&] {
        Folder();
        Player({0, 0, 10000});
        Lane({{0, 0, 5000}, {320, 0, 0}, {390, 0, 0}, {0, 0, 6000}});
    });
    auto& parked = GameObject::Create("Parked");
    parked.layer = 6;
    parked.transform().SetPosition({320, 0, 20});  // blocks the first ring point only
    parked.AddComponent<BoxCollider>();
    GameObject::FindWithTag("Player")->transform().SetPosition({0, 0, 0});
    rt.FixedSteps(120);  // 2.4 s: the two ring points have not yet filled the timer
    EXPECT_TRUE(TargetsOfCars().empty());
    // Ten more steps bring the timer from 4.8 to 5.2 s, as the blocked point goes on adding its
    // share. The car lands on point 2, about 73 m from the parked box, hence target 3.
    rt.FixedSteps(10);
    EXPECT_EQ(TargetsOfCars(), std::vector<int>{3});
}

TEST_F(Spawning, EmptyTrafficFolderLogsOneErrorAndSpawnsNothing) {
    Load([&] {
        Folder();
        Player({0, 0, 0});
        Lane(PointsAt({0, 100, 200}));
        // Both lanes have a point due on the first frame, at 100 and 150 m, and no template is
        // registered. One error in total means that the lanes share the report and do not repeat
        // it in later steps.
        Lane(PointsAt({0, 150, 250}));
    });
    rt.FixedSteps(100);
    EXPECT_EQ(CarCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(Spawning, OccupiedWhileACarOrThePlayerIsInside) {
    TrafficPath* path = nullptr;
    Load([&] { path = &Lane(PointsAt({0, 10})); });
    auto& car = GameObject::Create("Car");
    car.tag = "Car";
    auto& carBox = car.AddComponent<BoxCollider>();
    auto& player = GameObject::Create("Player");
    player.tag = "Player";
    auto& playerBox = player.AddComponent<BoxCollider>();
    auto& wall = GameObject::Create("Wall");
    auto& wallBox = wall.AddComponent<BoxCollider>();

    // Events are sent by hand, without physics. padat is a single flag and not a count of who is
    // inside, so one car leaving clears it.
    path->SendTriggerEnter(carBox);
    EXPECT_TRUE(path->padat);
    path->SendTriggerExit(wallBox);  // others leaving change nothing
    EXPECT_TRUE(path->padat);
    path->SendTriggerExit(carBox);
    EXPECT_FALSE(path->padat);
    path->SendTriggerEnter(playerBox);
    EXPECT_TRUE(path->padat);
    path->SendTriggerEnter(wallBox);  // anything else entering clears it
    EXPECT_FALSE(path->padat);
}
