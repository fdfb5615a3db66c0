/*
 * Runs the Play scene with traffic switched on and a fixed random seed, then checks every car
 * after each of 6000 steps while the player stands still. Distance to the player is bounded at
 * every step; distance to the lanes is sampled at every tenth, for near cars only, and judged
 * after the loop.
 */
#include "TrafficWorldFixture.h"

using namespace kemudi;
using namespace kemudi::test;

// The game's own Play scene, offline, the player's vehicle parked at the spawn point for
// 120 simulated seconds.
TEST(PlayTraffic, ParkedPlayerSeesTrafficComeKeepItsLanesAndGo) {
    Log::SetConsole(false);
    Runtime rt;
    LogCapture log;
    Resources::Clear();
    Random::Seed(3);
    content::PlayOptions().traffic = true;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    rt.Frame(0.02f);
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 parked = player->transform().Position();
    const auto lanes = TrafficWorld::Lanes();
    ASSERT_GT(TrafficWorld::Cars().size(), 10u);
    int passing = 0;
    float worst = 0;
    size_t peak = 0;
    for (int step = 0; step < 6000; ++step) {
        rt.FixedSteps(1);
        const Vec3 at = player->transform().Position();
        const auto cars = TrafficWorld::Cars();
        peak = std::max(peak, cars.size());
        for (GameObject* car : cars) {
            const Vec3 p = car->transform().Position();
            ASSERT_LE(Vector3::Distance(p, at), 400.0f) << car->name << " at step " << step;
            if (step % 10 == 0 && Vector3::Distance(Flat(p), Flat(at)) < 25.0f) {
                // Counts samples and not cars: one that stays near for 50 steps adds 5. The later
                // check that this is above 0 matters, as worst would otherwise stay 0 and pass
                // untested.
                ++passing;
                worst = std::max(worst, DistanceToLanes(p, lanes));
            }
        }
    }
    EXPECT_LT(Vector3::Distance(player->transform().Position(), parked), 2.0f);  // still parked
    EXPECT_GT(passing, 0);
    EXPECT_LT(worst, 2.5f);
    EXPECT_LT(peak, 200u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
