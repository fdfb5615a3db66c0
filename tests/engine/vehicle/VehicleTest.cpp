#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"

using namespace kemudi;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Flat road of 40 m tiles, top at y = 0, as one triangle mesh.
GameObject& FlatGround(float halfLength = 2000.0f, float halfWidth = 200.0f) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->name = "Road";
    const float tile = 40.0f;
    // The defaults give 400 / 40 = 10 tiles across and 4000 / 40 = 100 along. The division is cut
    // to a whole number, so half sizes that do not fill whole tiles leave the road short on its
    // positive sides.
    const int nx = static_cast<int>(2 * halfWidth / tile),
              nz = static_cast<int>(2 * halfLength / tile);
    // Both loops include the end value because n tiles need n + 1 rows of vertices: 11 by 101 for
    // the default road.
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            mesh->vertices.push_back({-halfWidth + x * tile, 0, -halfLength + z * tile});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // Corner b lies one vertex along x from a, c one row along z, and d opposite a. The
            // order a, c, b and b, c, d makes both triangle normals point up; swapping two indices
            // would turn a triangle to face down.
            const std::uint32_t a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    auto& go = GameObject::Create("Road");
    go.AddComponent<MeshCollider>().sharedMesh = mesh;
    return go;
}

// The position is the centre of the box, so a box 4 high at y = 2 stands on the road.
GameObject& Box(const std::string& name, Vec3 pos, Vec3 size, Quat rot = Quat(1, 0, 0, 0)) {
    auto& go = GameObject::Create(name);
    go.transform().SetPositionAndRotation(pos, rot);
    go.AddComponent<BoxCollider>().size = size;
    return go;
}

VehicleController& Spawn(const VehicleSetup& setup, Vec3 pos = Vec3(0.0f),
                         Quat rot = Quat(1, 0, 0, 0)) {
    auto& root = GameObject::Create(setup.name);
    root.tag = "Player";
    root.transform().SetPositionAndRotation(pos, rot);
    return BuildVehicle(root, setup);
}

// The inputs are set again before each step, so a test can call this with a count of 1 and look at
// the vehicle after every step.
void Drive(Runtime& rt, VehicleController& vc, int steps, float steer, float throttle,
           float brake = 0, float handbrake = 0) {
    for (int i = 0; i < steps; ++i) {
        vc.SetInputs(steer, throttle, brake, handbrake);
        rt.FixedSteps(1);
    }
}

// Full throttle until the forward speed reaches v (or a minute passes).
void SpeedUpTo(Runtime& rt, VehicleController& vc, float v) {
    // Stepping singly keeps the overshoot to one step's acceleration. Running out of steps is not
    // reported, so callers read the speed reached instead of assuming v.
    for (int i = 0; i < 3000 && vc.ForwardSpeed() < v; ++i) Drive(rt, vc, 1, 0, 1);
}

float Z(VehicleController& vc) { return vc.transform().Position().z; }

const std::vector<VehicleSetup>& Setups() {
    static const std::vector<VehicleSetup> setups = {VehicleSetup::Bus(), VehicleSetup::Van()};
    return setups;
}

struct Ctx {
    Runtime& rt;
    VehicleController& vc;
    const VehicleSetup& setup;
};

}  // namespace

TEST(VehicleController, DrivingCasesOnFlatGround) {
    struct Case {
        const char* name;
        std::function<void(Ctx&)> run;
    };
    const std::vector<Case> cases = {
        {"full throttle from rest gains speed forward",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 250, 0, 1);
             EXPECT_GT(c.vc.ForwardSpeed(), 5.0f);
             EXPECT_GT(Z(c.vc), 10.0f);
             EXPECT_NEAR(c.vc.transform().Position().x, 0.0f, 0.3f);
             EXPECT_NEAR(c.vc.ForwardSpeed(),
                         Vector3::Dot(c.vc.Body()->Velocity(), c.vc.transform().Forward()), 1e-3f);
         }},
        {"negative throttle reverses and stays under the reverse limit",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 750, 0, -1);
             EXPECT_LT(c.vc.ForwardSpeed(), -0.8f * c.setup.reverseSpeed);
             EXPECT_GE(c.vc.ForwardSpeed(), -c.setup.reverseSpeed - 0.2f);
             EXPECT_LT(Z(c.vc), -20.0f);
         }},
        {"brake stops within a bounded distance and holds",
         [](Ctx& c) {
             SpeedUpTo(c.rt, c.vc, 15);
             const float v0 = c.vc.ForwardSpeed(), z0 = Z(c.vc);
             int steps = 0;
             while (c.vc.Speed() > 0.05f && steps < 500) {
                 Drive(c.rt, c.vc, 1, 0, 0, 1);
                 ++steps;
             }
             EXPECT_LT(c.vc.Speed(), 0.05f);
             EXPECT_LT(Z(c.vc) - z0, v0 * v0 / (2 * 0.8f * c.setup.brakeDeceleration) + 1.0f);
             EXPECT_GT(Z(c.vc) - z0, v0 * v0 / (2 * 1.2f * c.setup.brakeDeceleration));
             const float stop = Z(c.vc);
             Drive(c.rt, c.vc, 100, 0, 0, 1);
             EXPECT_NEAR(Z(c.vc), stop, 0.02f);
         }},
        {"handbrake locks the rear wheels",
         [](Ctx& c) {
             SpeedUpTo(c.rt, c.vc, 12);
             Drive(c.rt, c.vc, 10, 0, 0, 0, 1);
             const float v = c.vc.ForwardSpeed();
             EXPECT_GT(v, 8.0f);
             EXPECT_LT(v, 12.0f);
             for (int i = 0; i < c.vc.WheelCount(); ++i) {
                 const WheelReading& w = c.vc.Wheel(i);
                 ASSERT_TRUE(w.grounded);
                 if (w.driven)
                     EXPECT_EQ(w.angularVelocity, 0.0f) << "wheel " << i;
                 else
                     EXPECT_NEAR(w.angularVelocity * c.setup.wheelRadius, v, 0.1f * v)
                         << "wheel " << i;
             }
         }},
        {"steer plus and minus one reach the maximum steer angle",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 30, 1, 0);
             EXPECT_EQ(c.vc.CurrentSteerAngle(), c.vc.MaxSteerAngle());
             EXPECT_EQ(c.vc.WheelColliderAt(0)->steerAngle, c.setup.maxSteerAngle);
             EXPECT_EQ(c.vc.WheelColliderAt(2)->steerAngle, 0.0f);
             Drive(c.rt, c.vc, 30, -1, 0);
             EXPECT_EQ(c.vc.CurrentSteerAngle(), -c.vc.MaxSteerAngle());
         }},
        {"inputs outside their ranges are clamped",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 1, 4, 3, -2, 9);
             EXPECT_EQ(c.vc.ClampedSteer(), 1.0f);
             EXPECT_EQ(c.vc.ClampedThrottle(), 1.0f);
             EXPECT_EQ(c.vc.ClampedBrake(), 0.0f);
             EXPECT_EQ(c.vc.ClampedHandbrake(), 1.0f);
             Drive(c.rt, c.vc, 1, -4, -3, 2, -9);
             EXPECT_EQ(c.vc.ClampedSteer(), -1.0f);
             EXPECT_EQ(c.vc.ClampedThrottle(), -1.0f);
             EXPECT_EQ(c.vc.ClampedBrake(), 1.0f);
             EXPECT_EQ(c.vc.ClampedHandbrake(), 0.0f);
         }},
        {"wheel angular velocity times radius follows the ground speed",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 300, 0, 0.4f);
             const float v = c.vc.ForwardSpeed();
             ASSERT_GT(v, 3.0f);
             for (int i = 0; i < c.vc.WheelCount(); ++i)
                 EXPECT_NEAR(c.vc.Wheel(i).angularVelocity * c.setup.wheelRadius, v, 0.02f * v)
                     << "wheel " << i;
         }},
        {"extended tyre data only while switched on",
         [](Ctx& c) {
             Drive(c.rt, c.vc, 50, 0, 1);
             EXPECT_EQ(c.vc.Wheel(0).load, 0.0f);
             c.vc.extendedTireData = true;
             Drive(c.rt, c.vc, 1, 0, 1);
             const float share = c.setup.mass * 9.81f / c.vc.WheelCount();
             EXPECT_NEAR(c.vc.Wheel(0).load, share, 0.4f * share);
             EXPECT_GT(c.vc.Wheel(2).motorTorque, 0.0f);
         }},
    };
    for (const auto& setup : Setups())
        for (const auto& test : cases) {
            SCOPED_TRACE(setup.name + ": " + test.name);
            Runtime rt;
            Log::SetConsole(false);
            FlatGround();
            auto& vc = Spawn(setup);
            rt.FixedSteps(50);
            Ctx c{rt, vc, setup};
            test.run(c);
        }
}

TEST(VehicleController, WheelOnMudReportsTheMudColliderNotItsTrigger) {
    for (const auto& setup : Setups()) {
        SCOPED_TRACE(setup.name);
        Runtime rt;
        Log::SetConsole(false);
        FlatGround();
        auto& mud = Box("MudGround", Vec3(0, -0.08f, 30), Vec3(20, 0.2f, 20));
        mud.tag = "Mud";
        auto& area = Box("MudArea", Vec3(0, 1, 30), Vec3(24, 4, 24));
        area.tag = "Mud";
        area.GetComponent<BoxCollider>()->isTrigger = true;
        auto& vc = Spawn(setup, Vec3(0, 0.02f, 30));
        rt.FixedSteps(60);
        ASSERT_EQ(vc.WheelCount(), 4);
        for (int i = 0; i < vc.WheelCount(); ++i) {
            const WheelReading& w = vc.Wheel(i);
            EXPECT_TRUE(w.grounded) << "wheel " << i;
            ASSERT_TRUE(w.groundCollider) << "wheel " << i;
            EXPECT_EQ(w.groundCollider.Get(), mud.GetComponent<BoxCollider>());
            EXPECT_TRUE(w.groundCollider->CompareTag("Mud"));
        }
        // Standing on the mud, not floating on the trigger.
        EXPECT_NEAR(vc.transform().Position().y, 0.02f, 0.02f);
    }
}

TEST(VehicleController, BrakeAndThrottleTogetherStillBrake) {
    for (const auto& setup : Setups()) {
        SCOPED_TRACE(setup.name);
        Runtime rt;
        Log::SetConsole(false);
        FlatGround();
        auto& vc = Spawn(setup);
        rt.FixedSteps(50);
        SpeedUpTo(rt, vc, 15);
        const float v0 = vc.ForwardSpeed(), z0 = Z(vc);
        Drive(rt, vc, 300, 0, 1, 1);
        EXPECT_LT(vc.Speed(), 0.05f);
        EXPECT_LT(Z(vc) - z0, 1.5f * (v0 * v0 / (2 * 0.8f * setup.brakeDeceleration)) + 1.0f);
        const float stop = Z(vc);
        Drive(rt, vc, 150, 0, 1, 1);
        EXPECT_NEAR(Z(vc), stop, 0.02f);
    }
}

TEST(VehicleController, ParkedVehicleStaysPutOnASlopeForAMinute) {
    const float slope = std::atan(0.1f) * Mathf::Rad2Deg;  // a 10 % road
    struct Facing {
        const char* name;
        float yaw;
    };
    const Facing facings[] = {{"uphill", 0}, {"downhill", 180}, {"across", 90}};
    for (const auto& setup : Setups())
        for (const auto& f : facings) {
            SCOPED_TRACE(setup.name + " " + f.name);
            Runtime rt;
            Log::SetConsole(false);
            // Rises toward +z.
            const Quat tilt = Quaternion::Euler(-slope, 0, 0);
            Box("Hill", tilt * Vec3(0, -0.5f, 0), Vec3(200, 1, 200), tilt);
            auto& vc = Spawn(setup, Vec3(0.0f), tilt * Quaternion::Euler(0, f.yaw, 0));
            rt.FixedSteps(100);
            const Vec3 parked = vc.transform().Position();
            float worst = 0;
            for (int i = 0; i < 3000; ++i) {
                rt.FixedSteps(1);
                worst = std::max(worst, Vector3::Distance(vc.transform().Position(), parked));
            }
            EXPECT_LT(worst, 0.02f);
            EXPECT_LT(vc.Speed(), 0.01f);
        }
}

TEST(VehicleController, RestsWithoutJitterAndFallsAsleep) {
    Runtime rt;
    Log::SetConsole(false);
    FlatGround();
    auto& vc = Spawn(VehicleSetup::Bus());
    rt.FixedSteps(100);
    const Vec3 p = vc.transform().Position();
    const Quat q = vc.transform().Rotation();
    float fastest = 0;
    for (int i = 0; i < 500; ++i) {
        rt.FixedSteps(1);
        fastest = std::max(fastest, vc.Speed());
    }
    EXPECT_LT(fastest, 0.01f);
    EXPECT_LT(Vector3::Distance(vc.transform().Position(), p), 1e-3f);
    EXPECT_LT(Quaternion::Angle(vc.transform().Rotation(), q), 0.05f);
    EXPECT_TRUE(vc.Body()->IsSleeping());
    // Throttle wakes it.
    Drive(rt, vc, 50, 0, 1);
    EXPECT_GT(vc.ForwardSpeed(), 0.5f);
}

TEST(VehicleController, DoesNotTunnelThroughAWallAtTopSpeed) {
    struct Wall {
        const char* name;
        std::function<void()> make;
    };
    const Wall walls[] = {
        {"thin box", [] { Box("Wall", Vec3(0, 2, 60), Vec3(20, 4, 0.3f)); }},
        {"mesh sheet",
         [] {
             auto mesh = std::make_shared<CollisionMesh>();
             mesh->vertices = {{-10, 0, 60}, {10, 0, 60}, {10, 5, 60}, {-10, 5, 60}};
             mesh->indices = {0, 2, 1, 0, 3, 2};
             GameObject::Create("Wall").AddComponent<MeshCollider>().sharedMesh = mesh;
         }},
    };
    for (const auto& setup : Setups())
        for (const auto& wall : walls) {
            SCOPED_TRACE(setup.name + " into a " + wall.name);
            Runtime rt;
            Log::SetConsole(false);
            FlatGround();
            wall.make();
            auto& vc = Spawn(setup);
            rt.FixedSteps(20);
            vc.Body()->SetVelocity(Vec3(0, 0, setup.topSpeed + 1));
            float front = -1e9f;  // the furthest it got: it bounces back off the wall
            for (int i = 0; i < 200; ++i) {
                Drive(rt, vc, 1, 0, 1);
                front = std::max(front, Z(vc) + setup.bodySize.z * 0.5f);
            }
            EXPECT_LT(front, 61.0f);  // a moment's give in the impact, never through
            EXPECT_GT(front, 58.0f);
            EXPECT_TRUE(Vector3::IsFinite(vc.transform().Position()));
        }
}

TEST(VehicleController, CoordinatesAreOursPositiveSteerTurnsTowardPlusX) {
    for (float steer : {1.0f, -1.0f}) {
        Runtime rt;
        Log::SetConsole(false);
        FlatGround();
        auto& vc = Spawn(VehicleSetup::Van());
        rt.FixedSteps(30);
        Drive(rt, vc, 200, steer, 0.5f);
        EXPECT_GT(Z(vc), 3.0f);
        EXPECT_GT(steer * vc.transform().Position().x, 2.0f);
        EXPECT_GT(steer * vc.transform().Forward().x, 0.3f);
        EXPECT_GT(steer * vc.CurrentSteerAngle(), 0.0f);
    }
}

TEST(VehicleController, TopSpeedsSuitTheRoadTiles) {
    for (const auto& setup : Setups()) {
        SCOPED_TRACE(setup.name);
        Runtime rt;
        Log::SetConsole(false);
        FlatGround(2200.0f);
        auto& vc = Spawn(setup, Vec3(0, 0, -2000));
        rt.FixedSteps(20);
        Drive(rt, vc, 3000, 0, 1);
        EXPECT_GT(vc.ForwardSpeed(), setup.topSpeed - 2.5f);
        EXPECT_LE(vc.ForwardSpeed(), setup.topSpeed + 0.1f);
        EXPECT_GE(vc.ForwardSpeed(), 25.0f);
        EXPECT_LE(vc.ForwardSpeed(), 30.0f);
    }
}

TEST(VehicleController, GroundMaterialsSetGripAndDragPerSurface) {
    auto ice = std::make_shared<PhysicsMaterial>(PhysicsMaterial{"Ice"});
    auto mud = std::make_shared<PhysicsMaterial>(PhysicsMaterial{"Mud"});
    // Returns the distance to stop from 12 m/s on a surface, braking or coasting.
    auto stopDistance = [&](std::shared_ptr<PhysicsMaterial> m, float brake) {
        Runtime rt;
        Log::SetConsole(false);
        auto& road = FlatGround(1000.0f, 40.0f);
        road.GetComponent<MeshCollider>()->material = m;
        auto& vc = Spawn(VehicleSetup::Van(), Vec3(0, 0, -900));
        vc.groundMaterials = {GroundMaterial{ice, 0.2f, 0.1f}, GroundMaterial{mud, 1.0f, 3.0f}};
        rt.FixedSteps(30);
        vc.Body()->SetVelocity(Vec3(0, 0, 12));
        const float z0 = Z(vc);
        Drive(rt, vc, 1, 0, 0, brake);
        for (int i = 0; i < 6000 && vc.Speed() > 0.05f; ++i) Drive(rt, vc, 1, 0, 0, brake);
        return Z(vc) - z0;
    };
    const float asphalt = stopDistance(nullptr, 1), onIce = stopDistance(ice, 1);
    EXPECT_NEAR(asphalt, 12 * 12 / (2 * VehicleSetup::Van().brakeDeceleration), 2.0f);
    EXPECT_GT(onIce, 3.0f * asphalt);
    const float coast = stopDistance(nullptr, 0), coastMud = stopDistance(mud, 0);
    EXPECT_LT(coastMud, 0.5f * coast);
}

TEST(VehicleController, NonFiniteInputsCountAsZeroWithOneWarning) {
    Runtime rt;
    Log::SetConsole(false);
    FlatGround();
    auto& vc = Spawn(VehicleSetup::Van());
    rt.FixedSteps(30);
    const Vec3 p = vc.transform().Position();
    LogCapture log;
    Drive(rt, vc, 20, kNaN, std::numeric_limits<float>::infinity(), kNaN, -kNaN);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(vc.ClampedSteer(), 0.0f);
    EXPECT_EQ(vc.ClampedThrottle(), 0.0f);
    EXPECT_EQ(vc.ClampedBrake(), 0.0f);
    EXPECT_TRUE(Vector3::IsFinite(vc.transform().Position()));
    EXPECT_LT(Vector3::Distance(vc.transform().Position(), p), 0.01f);
    // A wheel given a non-finite setting directly refuses it the same way.
    vc.WheelColliderAt(2)->suspensionDistance = kNaN;
    rt.FixedSteps(2);
    EXPECT_TRUE(Vector3::IsFinite(vc.transform().Position()));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(VehicleController, CastsIgnoreTheVehiclesOwnColliders) {
    Runtime rt;
    Log::SetConsole(false);
    FlatGround();
    Box("Wall", Vec3(0, 2, 30), Vec3(20, 4, 1));
    auto& vc = Spawn(VehicleSetup::Bus());
    rt.FixedSteps(10);
    const Vec3 inside = vc.transform().Position() + Vec3(0, 2, 0);
    RaycastHit hit;
    ASSERT_TRUE(vc.Raycast(inside, Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.gameObject()->name, "Wall");
    EXPECT_NEAR(vc.RaycastDistance(inside, Vec3(0, 0, 1), 100), 29.5f, 0.01f);
    EXPECT_NEAR(vc.SphereCastDistance(inside, 0.5f, Vec3(0, 0, 1), 100), 29.0f, 0.02f);
    EXPECT_EQ(vc.SphereCastDistance(inside, 0.5f, Vec3(0, 0, -1), 100), 100.0f);
    // From behind, a plain cast meets the bus first.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, -20), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject()->name, "Body");
    EXPECT_EQ(hit.rigidbody, vc.Body());
}

TEST(VehicleController, SameInputsDriveTheSamePath) {
    auto run = [] {
        Runtime rt;
        Log::SetConsole(false);
        FlatGround();
        auto& vc = Spawn(VehicleSetup::Bus());
        for (int i = 0; i < 600; ++i) {
            vc.SetInputs(std::sin(i * 0.02f), i < 400 ? 1.0f : 0.0f, i >= 450 ? 0.7f : 0.0f, 0);
            rt.FixedSteps(1);
        }
        return std::make_pair(vc.transform().Position(), vc.transform().Rotation());
    };
    const auto a = run(), b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST(VehicleController, SixWheeledBusRestsOnEveryWheelAndDrivesStraight) {
    Runtime rt;
    Log::SetConsole(false);
    FlatGround();
    VehicleSetup setup = VehicleSetup::Bus();
    setup.rearAxles = 2;
    auto& vc = Spawn(setup);
    vc.extendedTireData = true;
    rt.FixedSteps(100);
    ASSERT_EQ(vc.WheelCount(), 6);
    float load = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(vc.Wheel(i).grounded) << "wheel " << i;
        EXPECT_GT(vc.Wheel(i).load, 0.1f * setup.mass * 9.81f / 6) << "wheel " << i;
        load += vc.Wheel(i).load;
    }
    EXPECT_NEAR(load, setup.mass * 9.81f, 0.02f * setup.mass * 9.81f);
    EXPECT_LT(Quaternion::Angle(vc.transform().Rotation(), Quaternion::Identity()), 1.0f);
    Drive(rt, vc, 250, 0, 1);
    EXPECT_GT(vc.ForwardSpeed(), 5.0f);
    EXPECT_NEAR(vc.transform().Position().x, 0.0f, 0.3f);
}

// Measured figures make a bus tip in a hard fast turn while it takes a slow one; a van,
// lower and lighter, slides instead.
TEST(VehicleController, HardFastTurnsTipTheBusesButNotSlowOnes) {
    VehicleSetup coach = VehicleSetup::Bus();
    coach.name = "Coach";
    coach.mass = 14000.0f;
    coach.bodySize = {2.5f, 3.2f, 12.5f};
    coach.rearAxles = 2;
    coach.centerOfMassHeight = 1.5f;
    struct Case {
        VehicleSetup setup;
        float kmh;
        bool tips;
    };
    const Case cases[] = {{VehicleSetup::Bus(), 20, false},
                          {VehicleSetup::Bus(), 70, true},
                          {coach, 20, false},
                          {coach, 70, true},
                          {VehicleSetup::Van(), 50, false},
                          {VehicleSetup::Van(), 90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup.name + " at " + std::to_string(int(c.kmh)) + " km/h");
        Runtime rt;
        Log::SetConsole(false);
        FlatGround(2000, 2000);
        auto& vc = Spawn(c.setup);
        rt.FixedSteps(20);
        vc.Body()->SetVelocity(Vec3(0, 0, c.kmh / 3.6f));
        float maxRoll = 0;
        for (int i = 0; i < 250; ++i) {  // five seconds at full lock, a little throttle
            Drive(rt, vc, 1, 1, 0.3f);
            const float up = std::clamp(vc.transform().Up().y, -1.0f, 1.0f);
            maxRoll = std::max(maxRoll, std::acos(up) * 57.3f);
        }
        if (c.tips)
            EXPECT_GT(maxRoll, 80.0f);
        else
            EXPECT_LT(maxRoll, 15.0f);
    }
}

// A wall at 100 km/h: the body is thrown back off it, not stopped dead against it.
TEST(VehicleController, ACrashThrowsTheBodyBackOffTheWall) {
    for (const auto& setup : Setups()) {
        SCOPED_TRACE(setup.name);
        Runtime rt;
        Log::SetConsole(false);
        FlatGround();
        Box("Wall", Vec3(0, 2, 60), Vec3(20, 4, 1));
        auto& vc = Spawn(setup);
        rt.FixedSteps(20);
        vc.Body()->SetVelocity(Vec3(0, 0, 100 / 3.6f));
        float rebound = 0;
        for (int i = 0; i < 150; ++i) {
            Drive(rt, vc, 1, 0, 0);
            rebound = std::min(rebound, vc.Body()->Velocity().z);
        }
        EXPECT_LT(rebound, -2.0f);  // m/s back from the wall
        EXPECT_LT(Z(vc) + setup.bodySize.z * 0.5f, 59.6f);
    }
}
