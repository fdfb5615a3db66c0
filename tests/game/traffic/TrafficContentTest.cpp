// The traffic content on the game's own world: the lanes of every road tile, the car
// templates, and cars driving a small town loop.
#include "TrafficWorldFixture.h"

using namespace kemudi;
using namespace kemudi::content;
using namespace kemudi::test;

TEST_F(TrafficWorld, EveryLaneOfTheWorldContinuesOnTheNetwork) {
    LoadWorld(WorldMap::Builtin(), Vec3(0, 0, 5000));  // the player far away: nothing spawns
    const auto lanes = Lanes();
    ASSERT_GT(lanes.size(), 300u);
    std::map<size_t, int> byCount;
    for (TrafficPath* lane : lanes) {
        ASSERT_GE(lane->pathPositions.size(), 2u);
        // Tallies lanes by their number of successors, so byCount[2] further down is the number of
        // lanes that fork in two.
        ++byCount[lane->nextPaths.size()];
        // Only the lanes running into a dead end stop: cars leave the road there.
        const bool deadEnd = lane->gameObject()
                                     .transform()
                                     .Parent()
                                     ->gameObject()
                                     .GetComponent<Tile>()
                                     ->NeighborTiles[0] == nullptr &&
                             lane->nextPaths.empty();
        // A lane may end without a successor only if its tile also has nothing in slot 0. One with
        // a tile ahead but no link is a gap in the network and fails here.
        if (!deadEnd) {
            EXPECT_GE(lane->nextPaths.size(), 1u) << lane->gameObject().Path();
        }
        const int n = int(lane->pathPositions.size());
        // Needs the two points asserted above. The flat direction of this last stretch is set
        // against the first stretch of each next lane; a dot product above 0.5 means they differ
        // by less than 60 degrees.
        const Vec3 end = P(*lane, n - 1), heading = Flat(end - P(*lane, n - 2));
        for (auto& ref : lane->nextPaths) {
            TrafficPath* next = ref.Get();
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next->TileId, lane->TileId);
            EXPECT_LT(Vector3::Distance(P(*next, 0), end), 10.0f);
            // Traffic carries on the same way: no lane leads into the oncoming one.
            EXPECT_GT(Vector3::Dot(Vector3::Normalized(heading),
                                   Vector3::Normalized(Flat(P(*next, 1) - P(*next, 0)))),
                      0.5f)
                << lane->gameObject().Path() << " -> " << next->gameObject().Path();
        }
        // Points face the way the lane is driven.
        for (int i = 0; i + 1 < n; ++i) {
            // A spawned car takes the rotation of its point, so a point turned the wrong way would
            // start it across or against its lane. The limit of 0.7 allows about 45 degrees; the
            // last point has no following stretch and is not tested.
            const Vec3 d = Vector3::Normalized(Flat(P(*lane, i + 1) - P(*lane, i)));
            EXPECT_GT(Vector3::Dot(lane->pathPositions[i]->transform().Forward(), d), 0.7f)
                << lane->gameObject().Path();
        }
    }
    EXPECT_GT(byCount[1], 0);
    EXPECT_GT(byCount[2], 0);  // forks in front of every junction
    EXPECT_TRUE(log.Contains(LogLevel::Info, " Tile dalam scene."));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    int lights = 0;
    for (Component* c : Runtime::Current().AllComponents())
        lights += dynamic_cast<Perempatan*>(c) != nullptr;
    EXPECT_GT(lights, 0);
}

TEST_F(TrafficWorld, CarTemplatesCarryWhatTheTrafficNeeds) {
    const auto names = Resources::List<TemplateAsset>("Traffic");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_GE(Resources::LoadAll<Texture>("LiveryBus").size(), 3u);
    SceneManager::Register("Empty", [](Scene&) {});
    SceneManager::Load("Empty");
    rt.Frame(0.02f);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        GameObject* car = Instantiate("Traffic/" + name, {0, 50, 0});
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tag, "Car");
        // Colliders on layer 6 block a spawn point. On layer 0 or 2, for example, the car would
        // not keep new ones off its spot.
        EXPECT_EQ(car->layer, 6);
        EXPECT_NE(car->GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(car->GetComponent<BoxCollider>(), nullptr);
        EXPECT_NE(car->GetComponent<MoverCar>(), nullptr);
        EXPECT_NE(car->GetComponent<CarAIController>(), nullptr);
        EXPECT_NE(car->GetComponent<CarMove>(), nullptr);
        auto* wheels = car->GetComponent<CarWheels>();
        ASSERT_NE(wheels, nullptr);
        ASSERT_EQ(wheels->WheelColliders.size(), 4u);
        const char* order[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        // The signs belong to the names above: right is +x, front is +z. Multiplying by them lets
        // one check serve all four wheels: for WheelFL a local x of -0.8 times -1 gives 0.8 and
        // passes, while the same x for WheelFR fails.
        const float sx[4] = {1, -1, 1, -1}, sz[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            WheelCollider* wc = wheels->WheelColliders[i].Get();
            ASSERT_NE(wc, nullptr);
            EXPECT_EQ(wc->gameObject().name, std::string(order[i]) + "-WheelCollider");
            const Vec3 local = car->transform().InverseTransformPoint(wc->transform().Position());
            EXPECT_GT(local.x * sx[i], 0.0f);
            EXPECT_GT(local.z * sz[i], 0.0f);
            EXPECT_NEAR(wc->suspensionDistance, 0.28f, 1e-6f);
            EXPECT_GT(wc->radius, 0.25f);
        }
        EXPECT_EQ(wheels->wheelsTransforms.WheelFR->name, "WheelFR");
        EXPECT_EQ(wheels->wheelsTransforms.WheelRL->name, "WheelRL");
        EXPECT_EQ(wheels->centerOfMassOffset, Vec3(0, 0.4f, 0));
        auto* sensor = car->GetComponentInChildren<CarSensor>();
        ASSERT_NE(sensor, nullptr);
        EXPECT_GT(Vector3::Dot(sensor->transform().Forward(), car->transform().Forward()), 0.999f);
        const Bounds body = car->GetComponent<BoxCollider>()->GetBounds();
        // Compares world z, so it holds only for a car that faces +z, as here where no rotation is
        // given.
        EXPECT_GT(sensor->transform().Position().z, body.Max().z);  // outside the own body
        auto* horn = car->GetComponentInChildren<hornSensor>();
        ASSERT_NE(horn, nullptr);
        ASSERT_TRUE(horn->horn);
        EXPECT_TRUE(horn->horn->clip);
        // Otherwise the horn would sound as soon as a car spawns.
        EXPECT_FALSE(horn->horn->playOnAwake);
        auto* livery = car->GetComponentInChildren<LiveryRandom>();
        ASSERT_NE(livery, nullptr);
        EXPECT_TRUE(livery->rendererComponent);
    }
}

namespace {
// A block of town with one road round it: four turns (two of them mirrored) and straights.
const char* kLoop =
    "######\n"
    "#....#\n"
    "#....#\n"
    "#....#\n"
    "###S##\n";
}  // namespace

TEST_F(TrafficWorld, CarsDriveRoundTheLoopInTheirLanes) {
    std::string error;
    auto map = WorldMap::Parse(kLoop, error);
    ASSERT_TRUE(map) << error;
    LoadWorld(*map, Vec3(0, 0, 0));  // the player parked inside the block
    const auto lanes = Lanes();
    const size_t spawned = Cars().size();
    ASSERT_GT(spawned, 3u);
    std::map<GameObject*, Vec3> last;
    std::map<GameObject*, float> travelled;
    float worst = 0;
    for (int second = 0; second < 60; ++second) {
        rt.FixedSteps(50);
        for (GameObject* car : Cars()) {
            const Vec3 p = car->transform().Position();
            // The test for an earlier sample has to come before last[car] is used, as indexing the
            // map would insert a default position and add a false jump. Distances are straight
            // lines between samples a second apart, so a bend counts for less than was driven.
            if (last.count(car)) travelled[car] += Vector3::Distance(Flat(p), Flat(last[car]));
            last[car] = p;
            worst = std::max(worst, DistanceToLanes(p, lanes));
        }
    }
    // A closed loop has no dead end and lies within 400 m: every car is still there, and
    // every one has been round at least once, queueing behind slower ones where it must.
    EXPECT_EQ(Cars().size(), spawned);
    // The first sample only sets a start, so 59 intervals have to add up to more than 400 m, an
    // average of about 6.8 m/s.
    for (auto& [car, d] : travelled) EXPECT_GT(d, 400.0f) << car->name;
    EXPECT_LT(worst, 2.5f);
}

TEST_F(TrafficWorld, OfflineTrafficDrivesKeepsItsLanesAndClearsFarAway) {
    LoadWorld(WorldMap::Builtin(), std::nullopt);  // the player parked on the spawn point
    const auto lanes = Lanes();
    const Vec3 player = GameObject::FindWithTag("Player")->transform().Position();
    const size_t first = Cars().size();
    EXPECT_GT(first, 10u);
    std::map<GameObject*, int> standing;  // seconds without moving
    float worst = 0;
    for (int second = 0; second < 30; ++second) {
        for (int step = 0; step < 50; ++step) {
            rt.FixedSteps(1);
            // Looked at after every step, as a car that went past 400 m and was cleared within the
            // same second would escape a check made once a second.
            for (GameObject* car : Cars())
                ASSERT_LE(Vector3::Distance(car->transform().Position(), player), 400.0f)
                    << car->name;
        }
        for (GameObject* car : Cars()) {
            worst = std::max(worst, DistanceToLanes(car->transform().Position(), lanes));
            const float v = Vector3::Magnitude(car->GetComponent<Rigidbody>()->Velocity());
            // Counts seconds on end: a single sample at 0.5 m/s or more starts again from 0. A car
            // may thus stand for 14 samples, in a queue for instance, but not for 15.
            standing[car] = v < 0.5f ? standing[car] + 1 : 0;
            EXPECT_LT(standing[car], 15)
                << car->name << " stuck at " << car->transform().Position().x << ","
                << car->transform().Position().z;
        }
    }
    EXPECT_LT(worst, 3.0f);
    EXPECT_GT(Cars().size(), 0u);
}

TEST_F(TrafficWorld, OnlineWorldHasNoTraffic) {
    Prefs::SetString("GameType", "Online");
    LoadWorld(WorldMap::Builtin(), std::nullopt);
    // Ten seconds, twice what a single point in the spawn ring needs to fill the timer, so this
    // covers timed spawning as well as the first batch.
    rt.FixedSteps(500);
    EXPECT_TRUE(Cars().empty());
    for (TrafficPath* lane : Lanes()) EXPECT_FALSE(lane->reSpawn);
}
