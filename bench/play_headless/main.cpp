// The Play scene offline, no rendering: a scripted drive of 120 simulated seconds at 60
// frames per second, with the traffic off and on in the same run. Reports simulated
// seconds per wall second, the 50th and 99th percentile frame cost and the live cars
// every 20 s; then the floor: bare Bullet raycast vehicles, as many as the traffic run's
// peak (and the player's vehicle), on the same static boxes, stepped at 0.02 s for the
// same simulated time. After a first traffic run that finds the peak, each round drives
// the game again with the floor stepped in turns, one simulated second each; the ratio is
// the median of the rounds'. The last line is a JSON object of the headline figures.
//   bench_play_headless [seconds] [--rounds N] [--cars N]   (default 120 s, 3 rounds, the
//                                                normal density's live car limit; other
//                                                arguments are ignored)
// The cost per car per frame is the traffic run's mean frame cost less the run without
// traffic, over the mean live cars.
// Pin it to one core for figures that compare: taskset -c 3 bench_play_headless
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/JsonLine.h"
#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/TrafficPath.h"

using namespace kemudi;

namespace {
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- what the floor copies

struct Box {
    Vec3 pos;  // world (static) or body-local (vehicle) centre
    Quat rot;
    Vec3 half;
};
struct Wheel {
    Vec3 top;  // body-local suspension top
    float radius, travel;
};
struct Vehicle {
    Vec3 pos;
    Quat rot;
    float mass;
    Vec3 com;  // body-local
    std::vector<Box> boxes;
    std::vector<Wheel> wheels;
    bool parked = false;  // asleep in the game when the world was taken
};
struct Ground {
    std::vector<Box> boxes;         // every solid static box collider of the world
    std::vector<Vehicle> vehicles;  // the traffic cars at the peak, and the player's vehicle
};

Box BoxOf(const BoxCollider& c, const Transform* body) {
    const Transform& t = c.transform();
    Box b;
    b.pos = t.TransformPoint(c.center);
    b.rot = t.Rotation();
    b.half = glm::abs(c.size * t.LossyScale()) * 0.5f;
    if (body) {
        const Quat inv = glm::inverse(body->Rotation());
        b.pos = inv * (b.pos - body->Position());
        b.rot = inv * b.rot;
    }
    return b;
}

// The world's solid static boxes and every wheeled body, as they stand now.
Ground Snapshot() {
    Ground g;
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(false)) {
        for (auto* c : go->GetComponents<BoxCollider>())
            if (!c->isTrigger && !c->AttachedRigidbody()) g.boxes.push_back(BoxOf(*c, nullptr));
        auto* rb = go->GetComponent<Rigidbody>();
        if (!rb) continue;
        const auto wheels = go->GetComponentsInChildren<WheelCollider>();
        if (wheels.empty()) continue;
        const Transform& t = go->transform();
        Vehicle v{t.Position(), t.Rotation(), rb->mass, rb->CenterOfMass(), {}, {}};
        v.parked = rb->IsSleeping();
        for (auto* c : go->GetComponentsInChildren<BoxCollider>())
            if (!c->isTrigger && c->AttachedRigidbody() == rb) v.boxes.push_back(BoxOf(*c, &t));
        for (auto* w : wheels)
            v.wheels.push_back({t.InverseTransformPoint(w->transform().TransformPoint(w->center)),
                                w->radius, w->suspensionDistance});
        g.vehicles.push_back(std::move(v));
    }
    return g;
}

// ---------------------------------------------------------------- the game

struct Result {
    double wall = 0, simPerWall = 0, p50 = 0, p99 = 0, max = 0, mean = 0;
    int peakCars = 0;
    double meanCars = 0;
    std::vector<int> carsEvery20s;
    Ground ground;  // at the peak
};

struct BareRun;
double StepBare(BareRun& floor, int steps);

// With a floor, the floor steps one simulated second after each of the game's, so the
// machine's drift falls on both; its wall time goes to floorWall.
Result Drive(bool traffic, double seconds, BareRun* floor = nullptr, double* floorWall = nullptr) {
    content::PlayOptions().traffic = traffic;
    Runtime rt;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    const float dt = 1.0f / 60.0f;
    rt.Frame(dt);
    std::vector<double> costs;
    Result r;
    r.peakCars = -1;
    const int frames = static_cast<int>(seconds * 60);
    const auto start = Clock::now();
    Clock::duration snapshots{};
    double carSum = 0;
    int carSamples = 0;
    for (int i = 0; i < frames; ++i) {
        // A drive round the blocks: throttle, a turn now and then, a stop.
        const double t = i * dt;
        auto& in = rt.Input();
        if (i == 30) in.KeyDown("Up");
        const int phase = static_cast<int>(t) % 20;
        if (phase == 8) in.KeyDown("Right");
        if (phase == 9) in.KeyUp("Right");
        if (phase == 16) in.KeyDown("Space");
        if (phase == 18) in.KeyUp("Space");
        const auto f0 = Clock::now();
        rt.Frame(dt);
        costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
        if (floor && i % 60 == 59) {
            const auto s0 = Clock::now();
            *floorWall += StepBare(*floor, 50);
            snapshots += Clock::now() - s0;
        }
        if (i % 60 == 0) {
            const auto s0 = Clock::now();
            const int cars = static_cast<int>(GameObject::FindGameObjectsWithTag("Car").size());
            carSum += cars;
            ++carSamples;
            if (cars > r.peakCars) {
                r.peakCars = cars;
                r.ground = Snapshot();
            }
            if (i % (60 * 20) == 0) r.carsEvery20s.push_back(cars);
            snapshots += Clock::now() - s0;
        }
    }
    r.wall = std::chrono::duration<double>(Clock::now() - start - snapshots).count();
    r.simPerWall = seconds / r.wall;
    r.meanCars = carSamples ? carSum / carSamples : 0;
    for (double c : costs) r.mean += c / double(costs.size());
    std::sort(costs.begin(), costs.end());
    r.p50 = costs[costs.size() / 2];
    r.p99 = costs[std::min(costs.size() - 1, static_cast<size_t>(costs.size() * 0.99))];
    r.max = costs.back();
    return r;
}

// ---------------------------------------------------------------- the floor

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btVehicleRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);  // as the engine's world
    }
    ~BareWorld() {
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void AddStatic(const Box& b) {
        auto shape = std::make_unique<btBoxShape>(Bt(b.half));
        // Bullet's default vehicle raycaster only takes rigid bodies as ground.
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape.get());
        ci.m_startWorldTransform = btTransform(Bt(b.rot), Bt(b.pos));
        auto body = std::make_unique<btRigidBody>(ci);
        world.addRigidBody(body.get());
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
    }
    btRaycastVehicle& AddVehicle(const Vehicle& v) {
        auto compound = std::make_unique<btCompoundShape>(false);
        for (const Box& b : v.boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(Bt(b.half)));
            compound->addChildShape(btTransform(Bt(b.rot), Bt(b.pos - v.com)), shapes.back().get());
        }
        btVector3 inertia(1, 1, 1);
        if (v.boxes.empty())
            inertia *= v.mass / 6;
        else
            compound->calculateLocalInertia(v.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(v.mass, nullptr, compound.get(), inertia);
        ci.m_startWorldTransform = btTransform(Bt(v.rot), Bt(v.pos + v.rot * v.com));
        auto body = std::make_unique<btRigidBody>(ci);
        // Bullet's own sleeping, as the game lets a standing chassis sleep.
        body->setDamping(0.0952f, 0.0488f);  // drag 0.1 and 0.05, as the traffic's
        world.addRigidBody(body.get());
        auto rc = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        const float n = static_cast<float>(v.wheels.size());
        const float travel = v.wheels.front().travel, share = v.mass / n;
        tuning.m_suspensionStiffness = 9.81f / (n * travel * 0.5f);
        tuning.m_suspensionDamping = tuning.m_suspensionCompression =
            2 * 0.45f * std::sqrt(tuning.m_suspensionStiffness * v.mass * share) / v.mass;
        tuning.m_maxSuspensionForce = 6 * share * 9.81f;
        tuning.m_maxSuspensionTravelCm = travel * 100;
        tuning.m_frictionSlip = 1.0f;
        auto veh = std::make_unique<btRaycastVehicle>(tuning, body.get(), rc.get());
        veh->setCoordinateSystem(0, 1, 2);
        for (size_t i = 0; i < v.wheels.size(); ++i)
            veh->addWheel(Bt(v.wheels[i].top - v.com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                          v.wheels[i].travel, v.wheels[i].radius, tuning, i < 2);
        world.addAction(veh.get());
        shapes.push_back(std::move(compound));
        bodies.push_back(std::move(body));
        raycasters.push_back(std::move(rc));
        vehicles.push_back(std::move(veh));
        return *vehicles.back();
    }
};

// Every vehicle that was awake in the game holds 6 m/s on a circle of about 7 m, clear of
// the buildings; the ones asleep stay braked. Any may sleep once it stands, as in the game.
struct BareRun {
    BareWorld b;
    std::vector<btRaycastVehicle*> cars;
    std::vector<float> masses;
    std::vector<bool> parked;
    int parkedCount = 0;
    int statics = 0;
    explicit BareRun(const Ground& g) {
        for (const Box& box : g.boxes) b.AddStatic(box);
        for (const Vehicle& v : g.vehicles)
            if (!v.wheels.empty()) {
                cars.push_back(&b.AddVehicle(v));
                masses.push_back(v.mass);
                parked.push_back(v.parked);
                parkedCount += v.parked;
            }
        statics = static_cast<int>(g.boxes.size());
    }
    float MeanSpeed() const {
        float mean = 0;
        for (auto* c : cars) mean += c->getRigidBody()->getLinearVelocity().length() / cars.size();
        return mean;
    }
};

double StepBare(BareRun& floor, int steps) {
    const float dt = 0.02f;
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (size_t k = 0; k < floor.cars.size(); ++k) {
            btRaycastVehicle& c = *floor.cars[k];
            if (floor.parked[k]) {
                for (int w = 0; w < c.getNumWheels(); ++w) c.setBrake(floor.masses[k] * 0.5f, w);
                continue;
            }
            const float speed = c.getRigidBody()->getLinearVelocity().length();
            const float force = speed < 6.0f ? floor.masses[k] * 1.5f : 0.0f;
            for (int w = 0; w < c.getNumWheels(); ++w) {
                if (w < 2)
                    c.setSteeringValue(20.0f * Mathf::Deg2Rad, w);
                else
                    c.applyEngineForce(force / std::max(1, c.getNumWheels() - 2), w);
            }
        }
        floor.b.world.stepSimulation(dt, 0, dt);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    double seconds = 120.0;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--cars") && i + 1 < argc)
            content::PlayOptions().cars = std::max(0, std::atoi(argv[++i]));
        else if (std::atof(argv[i]) > 0)
            seconds = std::atof(argv[i]);
    }
    std::printf(
        "Play scene, offline, headless, %.0f simulated seconds at 60 fps; traffic and floor in "
        "turns, %d rounds\n",
        seconds, rounds);
    std::printf("%-12s %14s %10s %10s %10s %10s\n", "run", "sim s/wall s", "p50 ms", "p99 ms",
                "max ms", "peak cars");
    auto row = [](const char* name, const Result& r) {
        std::printf("%-12s %14.1f %10.3f %10.3f %10.3f %10d", name, r.simPerWall, r.p50, r.p99,
                    r.max, r.peakCars);
    };
    const Result none = Drive(false, seconds);
    row("no traffic", none);
    std::printf("\n");
    // A first traffic run finds the peak; its world, as it stood then, is the floor.
    const Result first = Drive(true, seconds);
    row("traffic", first);
    std::printf("   live cars every 20 s:");
    for (int n : first.carsEvery20s) std::printf(" %d", n);
    std::printf("   (finds the floor's world)\n");
    const double perCarUs =
        first.meanCars > 0 ? (first.mean - none.mean) * 1000.0 / first.meanCars : 0.0;
    std::printf("   car limit %d, mean live cars %.1f, cost per car per frame %.2f us\n",
                TrafficPath::maxCars, first.meanCars, perCarUs);
    std::vector<double> game, floor, ratios, p50, p99;
    int floorVehicles = 0;
    for (int k = 0; k < rounds; ++k) {
        BareRun bare(first.ground);
        double floorWall = 0;
        const Result r = Drive(true, seconds, &bare, &floorWall);
        row("traffic", r);
        std::printf(
            "   floor in turns: x%.1f, %zu raycast vehicles (%d parked) on %d static boxes, mean "
            "speed %.1f m/s\n",
            seconds / floorWall, bare.cars.size(), bare.parkedCount, bare.statics,
            bare.MeanSpeed());
        floorVehicles = static_cast<int>(bare.cars.size());
        game.push_back(r.simPerWall);
        floor.push_back(seconds / floorWall);
        ratios.push_back(r.wall / floorWall);
        p50.push_back(r.p50);
        p99.push_back(r.p99);
    }
    const int peak = first.peakCars;
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "whole game with traffic / bare Bullet with the same cars: %.2f (rounds %.2f-%.2f; real "
        "time x%.1f, floor "
        "x%.1f, medians)\n",
        Median(ratios), *lo, *hi, Median(game), Median(floor));
    kemudi::bench::PrintJsonLine({{"bench", "play_headless"},
                                  {"realtime_factor", Median(game)},
                                  {"ratio_to_bare", Median(ratios)},
                                  {"ratio_min", *lo},
                                  {"ratio_max", *hi},
                                  {"floor_realtime_factor", Median(floor)},
                                  {"no_traffic_realtime_factor", none.simPerWall},
                                  {"p50_ms", Median(p50)},
                                  {"p99_ms", Median(p99)},
                                  {"peak_cars", peak},
                                  {"floor_vehicles", floorVehicles},
                                  {"rounds", rounds},
                                  {"car_limit", TrafficPath::maxCars},
                                  {"mean_cars", first.meanCars},
                                  {"us_per_car_frame", perCarUs}});
    return 0;
}
