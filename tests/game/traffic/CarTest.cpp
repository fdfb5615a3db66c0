#include <gtest/gtest.h>

#include <set>

#include "TrafficFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarMove.h"
#include "game/traffic/CarSensor.h"
#include "game/traffic/CarWheels.h"
#include "game/traffic/LiveryRandom.h"
#include "game/traffic/hornSensor.h"

using namespace kemudi;
using kemudi::test::TrafficFixture;

namespace {

using Cars = TrafficFixture;

// Places a box for rays to hit; the tag doubles as the object's name. The position is the centre
// of the box, so with the default depth of 0.5 a block at z = 10 starts at 9.75, which matters
// when a case sits close to a ray's reach.
GameObject& Block(const Vec3& at, const char* tag = "Untagged", int layer = 0,
                  const Vec3& size = Vec3(0.5f, 1, 0.5f)) {
    auto& go = GameObject::Create(tag);
    go.tag = tag;
    go.layer = layer;
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>().size = size;
    return go;
}

GameObject& Ground() {
    auto& g = GameObject::Create("Ground");
    // The box is 1 m thick, so centring it at -0.5 puts its top face at y = 0, the height the
    // spawn positions of the overturn tests are measured from.
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size = Vec3(400, 1, 400);
    return g;
}

// A driver and its sensor, facing +z from the origin; the driver is switched off so the
// test sets its speed limit.
CarAIController& SensorRig() {
    Templates::Register("SensorRig", [](GameObject& root) {
        root.AddComponent<CarAIController>();
        // The sensor is a child inside the template, and tests reach it through ai.carSensor,
        // which nothing in this rig assigns by hand.
        GameObject::Create("Sensor", &root.transform()).AddComponent<CarSensor>();
    });
    auto& ai = *Instantiate("SensorRig")->GetComponent<CarAIController>();
    ai.SetEnabled(false);
    return ai;
}

// A body on four wheel colliders (FR, FL, RR, RL) with the driver and the wheel placement.
void RegisterWheeledCar(bool kinematic) {
    Templates::Register("WheeledCar", [kinematic](GameObject& root) {
        root.tag = "Car";
        root.layer = 6;
        auto& box = root.AddComponent<BoxCollider>();
        box.size = Vec3(1.8f, 1.0f, 4.0f);
        box.center = Vec3(0, 0.8f, 0);
        auto& rb = root.AddComponent<Rigidbody>();
        rb.mass = 1500;
        rb.isKinematic = kinematic;
        auto& wheels = root.AddComponent<CarWheels>();
        // The order is relied upon: the steering test reads indices 0 and 1 as the steered front
        // wheels and 2 and 3 as the rear ones.
        const Vec3 at[4] = {{0.75f, 0.45f, 1.3f},
                            {-0.75f, 0.45f, 1.3f},
                            {0.75f, 0.45f, -1.3f},
                            {-0.75f, 0.45f, -1.3f}};
        const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        for (int i = 0; i < 4; ++i) {
            auto& w = GameObject::Create(names[i], &root.transform());
            w.transform().SetLocalPosition(at[i]);
            auto& wc = w.AddComponent<WheelCollider>();
            wc.radius = 0.3f;
            wc.suspensionDistance = 0.28f;
            wheels.WheelColliders.emplace_back(&wc);
        }
        root.AddComponent<CarAIController>();
    });
}

// The same body with only the drive, for calling Move by hand.
void RegisterDriveOnly() {
    Templates::Register("DriveOnly", [](GameObject& root) {
        root.AddComponent<BoxCollider>().size = Vec3(1.8f, 1.0f, 4.0f);
        // Without gravity the body stays at the 100 m where the tests spawn it, so no wheel
        // touches anything and the torque is not cut by slip.
        root.AddComponent<Rigidbody>().useGravity = false;
        auto& wheels = root.AddComponent<CarWheels>();
        for (int i = 0; i < 4; ++i) {
            auto& w = GameObject::Create("W" + std::to_string(i), &root.transform());
            // Gives the same order as the wheeled car: odd indices are on the left, and the first
            // two are in front. For example, i = 1 lands at x = -0.75, z = 1.3.
            w.transform().SetLocalPosition({i % 2 ? -0.75f : 0.75f, 0.45f, i < 2 ? 1.3f : -1.3f});
            wheels.WheelColliders.emplace_back(&w.AddComponent<WheelCollider>());
        }
        root.AddComponent<CarMove>();
    });
}

}  // namespace

TEST(CarMath, AngleSignedTurnsPositiveTowardRight) {
    struct Case {
        Vec3 to;
        float deg;
    };
    // Straight behind is the edge of the range and has to come out as +180, not -180.
    const Case cases[] = {
        {{0, 0, 1}, 0}, {{1, 0, 1}, 45}, {{1, 0, 0}, 90}, {{-1, 0, 1}, -45}, {{0, 0, -1}, 180}};
    for (const Case& c : cases)
        EXPECT_NEAR(CarAIController::AngleSigned(Vec::Forward, c.to, Vec::Up), c.deg, 1e-3f)
            << c.to.x << "," << c.to.z;
}

TEST(CarMath, SensorLengthFollowsTheSpeedLimitButKeepsAQueueGap) {
    struct Case {
        float speed, length;
    };
    const Case cases[] = {{0.0f, 3},   {0.5f, 3},        {1.5f, 3},   {3.0f, 3},   {3.5f, 3.5f},
                          {12.0f, 12}, {14.99f, 14.99f}, {15.0f, 17}, {16.0f, 17}, {22.5f, 17}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CarSensor::LengthFor(c.speed), c.length) << c.speed;
}

namespace {
// One scene for the sensor: the driver's speed limit sets the ray length, the blocks are what
// stands ahead, and the two flags are the expected tempStop and Slow after a single physics step.
struct SensorCase {
    const char* name;
    float speed;
    std::vector<std::tuple<Vec3, const char*, int>> blocks;  // position, tag, layer
    bool stop, slow;
};
class Sensing : public TrafficFixture, public ::testing::WithParamInterface<SensorCase> {};
}  // namespace

TEST_P(Sensing, RaysDecideStopAndSlow) {
    const SensorCase& c = GetParam();
    Load([] {});
    auto& ai = SensorRig();
    ai.curMoveSpeed = c.speed;
    for (auto& [at, tag, layer] : c.blocks) {
        auto& b = Block(at, tag, layer);
        // Crosswalks are triggers here, so the Slow cases pass only if the sensor's rays also
        // report trigger colliders.
        if (std::string(tag) == "Crosswalk") b.GetComponent<BoxCollider>()->isTrigger = true;
    }
    rt.FixedSteps(1);
    auto* sensor = ai.carSensor.Get();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->tempStop, c.stop);
    EXPECT_EQ(sensor->Slow, c.slow);
    EXPECT_FLOAT_EQ(sensor->sensorLength, CarSensor::LengthFor(c.speed));
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Sensing,
    ::testing::Values(
        SensorCase{"PlayerTenMetresAheadAt12", 12, {{{0, 0, 10}, "Player", 0}}, true, false},
        SensorCase{"PlayerTenMetresAheadAtHalf", 0.5f, {{{0, 0, 10}, "Player", 0}}, false, false},
        SensorCase{"CarWithin17At16", 16, {{{0, 0, 16.5f}, "Car", 6}}, true, false},
        SensorCase{"CarBeyond17At16", 16, {{{0, 0, 17.5f}, "Car", 6}}, false, false},
        SensorCase{"CarOnTheRightRay", 12, {{{1, 0, 8}, "Car", 6}}, true, false},
        SensorCase{"CarOnTheLeftRay", 12, {{{-1, 0, 8}, "Car", 6}}, true, false},
        SensorCase{"WallFirstHidesTheCar",
                   12,
                   {{{0, 0, 5}, "Untagged", 0}, {{1, 0, 8}, "Car", 6}},
                   false,
                   false},
        SensorCase{"IgnoreRaycastLayerUnseen", 12, {{{0, 0, 8}, "Car", 2}}, false, false},
        SensorCase{"CrosswalkAhead", 12, {{{0, 0, 12}, "Crosswalk", 0}}, false, true},
        SensorCase{"CrosswalkBeyond15", 12, {{{0, 0, 16}, "Crosswalk", 0}}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
// The car stands at the origin, so x is both the player's position and the distance between them.
struct DistanceCase {
    float x;
    bool kept;
};
class Removal : public TrafficFixture, public ::testing::WithParamInterface<DistanceCase> {};
}  // namespace

TEST_P(Removal, CarFartherThan400mFromThePlayerGoesThatFrame) {
    Load([] {});
    Player({GetParam().x, 0, 0});
    Templates::Register("Driver", [](GameObject& root) { root.AddComponent<CarAIController>(); });
    // The Ref notices when the car is destroyed, so it can be tested after the frames without
    // touching a dead object.
    Ref<GameObject> car(Instantiate("Driver"));
    rt.Frame(0.02f);  // first frame finds the player
    rt.Frame(0.02f);
    EXPECT_EQ(static_cast<bool>(car), GetParam().kept);
    // The distance can only be read from a car that survived, so the case beyond the limit skips
    // this check.
    if (car) {
        EXPECT_NEAR(car->GetComponent<CarAIController>()->JarakMobil, GetParam().x, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, Removal,
                         ::testing::Values(DistanceCase{399.5f, true}, DistanceCase{400.5f, false}),
                         [](const auto& info) {
                             return info.param.kept ? std::string("Kept") : std::string("Removed");
                         });

TEST_F(Cars, WithoutAPlayerACarIsNeverRemovedByDistance) {
    Load([] {});
    Templates::Register("Driver", [](GameObject& root) { root.AddComponent<CarAIController>(); });
    auto* car = Instantiate("Driver");
    // This is far beyond the 400 m limit, so the car can survive only because there is no player
    // to measure from.
    car->transform().SetPosition({5000, 0, 0});
    Ref<GameObject> ref(car);
    rt.Frames(10, 0.02f);
    EXPECT_TRUE(ref);
}

TEST_F(Cars, SpeedLimitRules) {
    Load([] {});
    Templates::Register("Driver", [](GameObject& root) { root.AddComponent<CarAIController>(); });
    auto& ai = *Instantiate("Driver")->GetComponent<CarAIController>();
    rt.FixedSteps(1);
    EXPECT_FLOAT_EQ(ai.moveSpeed, 22.5f);  // 1.5 x startSpeed, refreshed off the bends

    // Behind an obstacle the limit falls by 4 dt of itself per step and snaps to 0 below 0.2.
    ai.curMoveSpeed = 22.5f;
    ai.tempStop = true;
    // With dt = 0.02 each step keeps 92% of the limit. After 50 steps 22.5 has become about 0.35,
    // still above the threshold; it drops below 0.2 at step 57, so the ten further steps are
    // enough to see the snap to zero.
    rt.FixedSteps(50);
    EXPECT_GT(ai.curMoveSpeed, 0.2f);
    rt.FixedSteps(10);
    EXPECT_EQ(ai.curMoveSpeed, 0.0f);

    // At a crosswalk toward 8 m/s, otherwise back toward the cruise speed.
    ai.tempStop = false;
    ai.Slow = true;
    ai.curMoveSpeed = 20.0f;
    rt.FixedSteps(1);
    // One step closes 4% of the gap to 8: 20 - 12 * 0.04 = 19.52.
    EXPECT_NEAR(ai.curMoveSpeed, 20.0f + (8.0f - 20.0f) * 0.04f, 1e-4f);
    ai.Slow = false;
    ai.curMoveSpeed = 0.0f;
    rt.FixedSteps(1);
    // Pulling away is much gentler: one step closes 0.4% of the gap, which from standstill gives
    // 0.09. That is below the 0.2 snap of the obstacle rule, so the snap must not apply here.
    EXPECT_NEAR(ai.curMoveSpeed, 22.5f * 0.004f, 1e-5f);
}

TEST_F(Cars, FrontWheelsSteerTowardTheTargetWithin40Degrees) {
    // Kinematic, so that physics does not move or turn the body and the angle to the target stays
    // the one worked out in the table.
    RegisterWheeledCar(true);
    struct Case {
        Vec3 target;
        float steer;
    };
    // The table holds angles before or after limiting, and want below clamps them. A target at
    // (10, 10) lies at 45 degrees and must give 40; (-10, 30) lies at atan(-10 / 30) = -18.43 and
    // passes unchanged; (30, 0.01) is almost 90 degrees and hits the limit.
    for (Case c : {Case{{10, 0, 10}, 45.0f}, Case{{-10, 0, 30}, -18.43f},
                   Case{{30, 0, 0.01f}, 40.0f}, Case{{-30, 0, 0.01f}, -40.0f}}) {
        TrafficPath* path = nullptr;
        Load([&] { path = &Lane({{0, 0, 0}, c.target}); });
        auto* car = Instantiate("WheeledCar");
        auto& mover = car->AddComponent<MoverCar>();
        mover.trafficPath = path;
        // Point 0 is the origin, where the car stands, so the mover has to aim at point 1 for the
        // case's target to count.
        mover.targetPoint = 1;
        // The driver looked its mover up on creation; hand it the one added afterwards.
        car->GetComponent<CarAIController>()->moverCar = &mover;
        rt.FixedSteps(2);
        auto& wheels = *car->GetComponent<CarWheels>();
        const float want = std::clamp(c.steer, -40.0f, 40.0f);
        EXPECT_NEAR(wheels.WheelColliders[0]->steerAngle, want, 0.05f);
        EXPECT_NEAR(wheels.WheelColliders[1]->steerAngle, want, 0.05f);
        EXPECT_EQ(wheels.WheelColliders[2]->steerAngle, 0.0f);
        EXPECT_EQ(wheels.WheelColliders[3]->steerAngle, 0.0f);
    }
}

TEST_F(Cars, OverturnedCarRemovesItselfAfterFiveSeconds) {
    RegisterWheeledCar(false);
    Load([] { Ground(); });
    // The box reaches from 0.3 to 1.3 above the car's origin. Turned over at a height of 1.35, its
    // roof is 0.05 above the ground, so the car settles almost at once and hardly drops.
    auto* car =
        Instantiate("WheeledCar", {0, 1.35f, 0}, Quaternion::Euler(0, 0, 180));  // on its roof
    Ref<GameObject> ref(car);
    rt.FixedSteps(245);  // 4.9 s
    ASSERT_TRUE(ref);
    EXPECT_NEAR(car->GetComponent<CarAIController>()->upTurnTimer, 4.9f, 0.05f);
    // Ten more steps make 5.1 s, just past the limit. From here on car may dangle, so only ref is
    // consulted.
    rt.FixedSteps(10);
    EXPECT_FALSE(ref);
}

TEST_F(Cars, OverturnTimerRestartsOnceThreeWheelsTouchAgain) {
    RegisterWheeledCar(false);
    Load([] { Ground(); });
    auto* car =
        Instantiate("WheeledCar", {0, 1.35f, 0}, Quaternion::Euler(0, 0, 180));  // on its roof
    Ref<GameObject> ref(car);
    auto& ai = *car->GetComponent<CarAIController>();
    rt.FixedSteps(150);
    EXPECT_NEAR(ai.upTurnTimer, 3.0f, 0.05f);
    // Put back on its wheels.
    car->transform().SetPositionAndRotation({0, 0.05f, 0}, Quaternion::Identity());
    // Clears whatever speed is left from lying on the roof, so that the car settles on its wheels
    // from rest.
    car->GetComponent<Rigidbody>()->SetVelocity(Vec3(0.0f));
    rt.FixedSteps(25);
    EXPECT_EQ(ai.upTurnTimer, 0.0f);
    // Another 5 s on its wheels. A timer that had only paused at 3.0 and then gone on would have
    // removed the car by now.
    rt.FixedSteps(250);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ai.upTurnTimer, 0.0f);
    EXPECT_EQ(car->GetComponent<CarWheels>()->WheelColliders.size(), 4u);
}

namespace {
hornSensor& HornRig() {
    auto& go = GameObject::Create("Horn");
    auto& source = go.AddComponent<AudioSource>();
    // Keeps the source silent on its own, so IsPlaying can become true only when the horn starts
    // it.
    source.playOnAwake = false;
    source.clip = AudioClip::Create("beep", std::vector<float>(24000, 0.5f), 1, 48000);  // 0.5 s
    auto& horn = go.AddComponent<hornSensor>();
    horn.raycastPoint = &go;
    // A mask with only layer 6 set, the layer the tests give to their cars; a block on layer 0 is
    // outside it.
    horn.layerMask = 1 << 6;
    horn.horn = &source;
    return horn;
}
}  // namespace

TEST_F(Cars, HornSoundsOnceInACarsLife) {
    Load([] {});
    auto& horn = HornRig();
    // At 30 m the block is out of the horn's reach, and waitingTime staying at 0 shows that
    // nothing has set the horn off yet.
    auto& other = Block({0, 0, 30}, "Car", 6, Vec3(1.0f));
    rt.Frames(3, 0.02f);
    EXPECT_EQ(horn.waitingTime, 0.0f);

    other.transform().SetPosition({0, 0, 6});
    rt.Frames(2, 0.02f);
    // The value differs between runs, so the test checks only its range of 2 to 5 and keeps it to
    // prove later that it is not drawn again.
    const float waited = horn.waitingTime;
    EXPECT_GE(waited, 2.0f);
    EXPECT_LE(waited, 5.0f);
    EXPECT_TRUE(horn.horn->IsPlaying());

    other.transform().SetPosition({0, 0, 60});
    // 60 frames of 0.02 s are 1.2 s, longer than the 0.5 s clip, so the first sound has ended by
    // itself before the block returns.
    rt.Frames(60, 0.02f);
    EXPECT_FALSE(horn.horn->IsPlaying());
    other.transform().SetPosition({0, 0, 3});
    rt.Frames(5, 0.02f);
    EXPECT_FALSE(horn.horn->IsPlaying());
    EXPECT_EQ(horn.waitingTime, waited);
}

TEST_F(Cars, HornRaysFanOutAndKeepToTheirMask) {
    struct Case {
        Vec3 at;
        int layer;
        bool trigger;
        bool honks;
    };
    // The blocks at x = 1.6 cover 1.3 to 1.9, where a ray straight ahead cannot touch them, so
    // only the side rays can find them. The other three fail for one reason each: too far at 9 m,
    // a layer outside the mask, and a trigger.
    for (Case c : {Case{{-1.6f, 0, 6}, 6, false, true}, Case{{1.6f, 0, 6}, 6, false, true},
                   Case{{0, 0, 9}, 6, false, false}, Case{{0, 0, 4}, 0, false, false},
                   Case{{0, 0, 4}, 6, true, false}}) {
        Load([] {});
        auto& horn = HornRig();
        Block(c.at, "Car", c.layer, Vec3(0.6f, 1, 1)).GetComponent<BoxCollider>()->isTrigger =
            c.trigger;
        rt.Frames(2, 0.02f);
        EXPECT_EQ(horn.waitingTime != 0.0f, c.honks) << c.at.x << "," << c.at.z;
    }
}

// A sensor and a horn looking from the same point: the horn takes the sensor's middle ray
// when it decides, and casts its own when a trigger or a layer it ignores came first.
TEST_F(Cars, HornSharingTheSensorsRaySeesWhatItsOwnWould) {
    struct Case {
        std::vector<std::tuple<Vec3, int, bool>> blocks;  // position, layer, trigger
        bool honks;
    };
    // The two-block cases matter most. A trigger or a layer 0 box at 3 m is the first thing the
    // sensor meets, but the horn ignores both and must still find the car at 6 m behind it. With
    // that nearer block alone the horn must stay quiet.
    const Case cases[] = {
        {{{{0, 0, 6}, 6, false}}, true},  {{{{0, 0, 9}, 6, false}}, false},
        {{{{0, 0, 3}, 6, true}}, false},  {{{{0, 0, 3}, 6, true}, {{0, 0, 6}, 6, false}}, true},
        {{{{0, 0, 4}, 0, false}}, false}, {{{{0, 0, 3}, 0, false}, {{0, 0, 6}, 6, false}}, true}};
    for (const Case& c : cases) {
        Load([] {});
        // Two cars in one folder, as the traffic keeps them: the horn looks with its own.
        auto& folder = GameObject::Create("Folder");
        auto& other = SensorRig();
        other.transform().SetPosition({50, 0, 0});
        other.transform().SetParent(&folder.transform(), true);
        auto& ai = SensorRig();
        ai.transform().SetParent(&folder.transform(), true);
        auto& horn = HornRig();
        horn.transform().SetParent(&ai.transform(), false);
        for (auto& [at, layer, trigger] : c.blocks)
            Block(at, "Car", layer, Vec3(0.6f, 1, 1)).GetComponent<BoxCollider>()->isTrigger =
                trigger;
        rt.FixedSteps(2);
        EXPECT_EQ(ai.carSensor->horn.Get(), &horn);
        // The pointer difference is the index of the case, printed when a check fails.
        EXPECT_EQ(horn.waitingTime != 0.0f, c.honks) << &c - cases;
    }
}

namespace {
// Builds a body whose material the caller supplies. Passing one material to several cars lets a
// test see whether one car's choice leaks into the others.
LiveryRandom& LiveryCar(std::shared_ptr<Material> shared) {
    auto& go = GameObject::Create("MeshBody");
    go.AddComponent<MeshFilter>().sharedMesh = Mesh::CreateBox();
    go.AddComponent<MeshRenderer>().SetSharedMaterial(shared);
    return go.AddComponent<LiveryRandom>();
}
// Hands the texture back through own as well, so that a test can later compare pointers and tell
// whether the material still carries it.
std::shared_ptr<Material> TemplateLivery(std::shared_ptr<Texture>& own) {
    own = std::make_shared<Texture>();
    own->name = "Own";
    auto m = std::make_shared<Material>();
    m->mainTexture = own;
    return m;
}
}  // namespace

TEST_F(Cars, EmptyLiveryFolderKeepsTheTemplateLiveryAndLogsPerCar) {
    Load([] {});
    std::shared_ptr<Texture> own;
    auto shared = TemplateLivery(own);
    auto& a = LiveryCar(shared);
    // The reference is not needed; this car exists so that the error count of 2 shows one message
    // for each car.
    LiveryCar(shared);
    rt.Frame(0.02f);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No textures found in the list."));
    EXPECT_EQ(a.rendererComponent->SharedMaterial()->mainTexture, own);
    EXPECT_TRUE(a.textureList.empty());
}

TEST_F(Cars, LiveryIsPickedFromTheFolderOnTheCarsOwnMaterial) {
    std::set<std::string> names;
    for (const char* n : {"Livery 1", "Livery 2", "Livery 3"}) {
        auto t = std::make_shared<Texture>();
        t->name = n;
        // The part of the key before the slash is the folder the cars draw from, and the textures
        // are added before any car exists.
        Resources::Add<Texture>(std::string("LiveryBus/") + n, t);
        names.insert(n);
    }
    Load([] {});
    std::shared_ptr<Texture> own;
    auto shared = TemplateLivery(own);
    std::vector<LiveryRandom*> cars;
    for (int i = 0; i < 12; ++i) cars.push_back(&LiveryCar(shared));
    rt.Frame(0.02f);
    std::set<std::string> seen;
    for (auto* car : cars) {
        ASSERT_EQ(car->textureList.size(), 3u);
        // Must be a different object from shared, since writing a texture into the shared material
        // would repaint every car that uses it.
        auto m = car->rendererComponent->MaterialInstance();
        ASSERT_NE(m, shared);
        ASSERT_TRUE(m->mainTexture);
        EXPECT_TRUE(names.count(m->mainTexture->name));
        seen.insert(m->mainTexture->name);
    }
    // If the picks are uniform and independent, twelve cars all drawing the same one of three
    // textures has a chance of 1 in 3^11, about 1 in 177,000, so a failure by bad luck is very
    // unlikely.
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(shared->mainTexture, own);  // the template's material is left alone
}

TEST_F(Cars, DriveSplitsTheTorqueByDriveType) {
    RegisterDriveOnly();
    Load([] {});
    struct Case {
        CarDriveType type;
        float torque[4];
    };
    // Half throttle on a torque of 4000 gives 2000 to share out: 1000 for each of two driven
    // wheels, or 500 for each of four.
    const Case cases[] = {{CarDriveType::FrontWheelDrive, {1000, 1000, 0, 0}},
                          {CarDriveType::RearWheelDrive, {0, 0, 1000, 1000}},
                          {CarDriveType::FourWheelDrive, {500, 500, 500, 500}}};
    for (const Case& c : cases) {
        auto* car = Instantiate("DriveOnly", {0, 100, 0});
        rt.Frame(0.02f);  // the drive sets up its body on the first frame
        auto& move = *car->GetComponent<CarMove>();
        EXPECT_EQ(car->GetComponent<Rigidbody>()->mass, 1500.0f);
        EXPECT_EQ(move.m_CurrentTorque, 4000.0f);
        move.m_CarDriveType = c.type;
        move.Move(0.5f, 0, 0, 0);  // in the air: no slip, the torque stays full
        auto& wheels = car->GetComponent<CarWheels>()->WheelColliders;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(wheels[i]->motorTorque, c.torque[i]) << int(c.type) << " wheel " << i;
        EXPECT_FLOAT_EQ(move.AccelInput, 0.5f);
        // Input beyond 1 is clamped, so a caller cannot get more than full throttle.
        move.Move(3.0f, 0, 0, 0);
        EXPECT_FLOAT_EQ(move.AccelInput, 1.0f);
        // Runs a frame after the request so that the old car is gone before the next case spawns
        // one at the same place.
        Destroy(*car);
        rt.Frame(0.02f);
    }
}

TEST_F(Cars, DriveCapsTheTopSpeedAndReversesOnTheFootbrake) {
    RegisterDriveOnly();
    Load([] {});
    auto* car = Instantiate("DriveOnly", {0, 100, 0});
    rt.Frame(0.02f);
    auto& move = *car->GetComponent<CarMove>();
    auto& body = *car->GetComponent<Rigidbody>();
    // 60 m/s is 216 km/h, above the top speed of 150, so Move has to cut the velocity itself down
    // to 150 / 3.6 = 41.67 m/s.
    body.SetVelocity({0, 0, 60});
    move.Move(0, 0, 0, 0);
    EXPECT_NEAR(Vector3::Magnitude(body.Velocity()), 150.0f / 3.6f, 1e-3f);
    // CurrentSpeed is in miles per hour, about 93.2 here, while MaxSpeed is in km/h, so the two
    // cannot be compared directly.
    EXPECT_NEAR(move.CurrentSpeed(), 150.0f / 3.6f * 2.236936f, 1e-2f);
    EXPECT_EQ(move.MaxSpeed(), 150.0f);

    // Rolling forward the footbrake brakes; standing, it drives backwards.
    move.Move(0, 0.5f, 0, 0);
    auto& wheels = car->GetComponent<CarWheels>()->WheelColliders;
    // The body still has the capped forward speed from the check above, which is what makes the
    // pedal count as a brake; half of it gives 10000.
    EXPECT_FLOAT_EQ(wheels[0]->brakeTorque, 10000.0f);
    body.SetVelocity(Vec3(0.0f));
    move.Move(0, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(wheels[0]->brakeTorque, 0.0f);
    // At standstill the same half pedal releases the brake and turns into a negative motor torque,
    // so the car backs up.
    EXPECT_FLOAT_EQ(wheels[0]->motorTorque, -75.0f);
}
