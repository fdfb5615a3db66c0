#include "TrafficWorldFixture.h"
#include "game/character/CharacterManager.h"
#include "game/traffic/MoverCar.h"
#include "game/traffic/hornSensor.h"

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

// The player out of the van, standing in a car's lane: the car slows, stops short of them
// and sounds its horn, as for a vehicle; the character is not shoved along.
TEST(PlayTraffic, ACarStopsForAPersonInItsLane) {
    Log::SetConsole(false);
    Runtime rt;
    Resources::Clear();
    Random::Seed(3);
    content::PlayOptions().traffic = true;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    rt.Frame(0.02f);
    GameObject* driverObject = GameObject::Find("Driver");
    ASSERT_NE(driverObject, nullptr);
    auto* driver = driverObject->GetComponent<CharacterManager>();
    ASSERT_NE(driver, nullptr);
    driver->turunKendaraan();
    rt.Frames(30, 0.02f);
    // A car under way, and a point of its lane 20 to 35 m ahead of it.
    GameObject* car = nullptr;
    Vec3 at{0.0f};
    for (int i = 0; i < 1000 && !car; ++i) {
        rt.FixedSteps(1);
        for (GameObject* c : TrafficWorld::Cars()) {
            auto* body = c->GetComponent<Rigidbody>();
            auto* mover = c->GetComponent<MoverCar>();
            if (!body || !mover || glm::length(body->Velocity()) < 8.0f) continue;
            for (int k = mover->targetPoint; k < mover->targetPoint + 6; ++k) {
                Vec3 p;
                if (k >= int(mover->pathPositions.size()) || !mover->pathPositions[size_t(k)]) break;
                p = mover->pathPositions[size_t(k)]->transform().Position();
                const Vec3 ahead = Flat(p) - Flat(c->transform().Position());
                if (glm::length(ahead) > 20.0f && glm::length(ahead) < 35.0f &&
                    glm::dot(glm::normalize(ahead), c->transform().Forward()) > 0.98f) {
                    car = c, at = p;
                    break;
                }
            }
            if (car) break;
        }
    }
    ASSERT_NE(car, nullptr);
    Ref<GameObject> carRef(*car);
    Transform& person = driver->transform();
    // Off the lane's middle, where the car's rays pass either side of a person.
    person.SetPosition(at + carRef->transform().Right() * 0.6f + Vec3(0, 0.1f, 0));
    if (auto* body = driver->GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
    rt.FixedSteps(10);
    const Vec3 standing = person.Position();
    float nearest = 1e9f;
    for (int i = 0; i < 400 && carRef; ++i) {  // eight seconds
        rt.FixedSteps(1);
        nearest = std::min(nearest, glm::length(Flat(person.Position()) -
                                                Flat(carRef->transform().Position())));
    }
    ASSERT_TRUE(carRef);
    EXPECT_LT(glm::length(carRef->GetComponent<Rigidbody>()->Velocity()), 0.5f);  // stopped
    EXPECT_GT(nearest, 2.5f);  // short of the person: half a car and a gap
    EXPECT_LT(glm::length(Flat(person.Position()) - Flat(standing)), 0.3f);  // not shoved
    const Transform* horn = carRef->transform().Find("Horn");
    ASSERT_TRUE(horn);
    EXPECT_GT(horn->gameObject().GetComponent<hornSensor>()->waitingTime, 0.0f);
}
