// Physics benchmarks, measured against bare Bullet in the same run (the two in turns, so the
// machine's drift falls on both), and a headless drive.
//   bench_physics                 vehicle step and query benchmarks; the last line is a JSON
//                                 object of the headline ratios (ours over bare, medians)
//   bench_physics --drive [--van] drives a vehicle from a script and prints its speed
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/JsonLine.h"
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

using Clock = std::chrono::steady_clock;
// Time from a to b as fractional seconds. Callers divide by the steps or queries done and scale to
// ms or us only when printing.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// kSteps must stay a multiple of kTurn: the loop in main advances by whole turns, and 1000 / 100
// gives the ten samples per side that the medians are taken from.
constexpr float kTile = 40.0f;
constexpr int kTiles = 20;     // 20 x 20 tiles of 40 m
constexpr int kTileCells = 8;  // each tile an 8 x 8 grid of quads
constexpr int kCars = 100;
constexpr int kSteps = 1000;
constexpr int kTurn = 100;         // steps per turn when the engine and the floor alternate
const Vec3 kBusStart(0, 0, -250);  // away from the cars' grid

// One road tile's triangles, shared by every tile.
std::shared_ptr<CollisionMesh> TileMesh() {
    // Builds 9 x 9 vertices 5 m apart, centred on the tile's origin, and two triangles for each of
    // the 64 quads, so 81 vertices and 128 triangles.
    auto m = std::make_shared<CollisionMesh>();
    m->name = "Tile";
    const float cell = kTile / kTileCells;
    for (int z = 0; z <= kTileCells; ++z)
        for (int x = 0; x <= kTileCells; ++x)
            m->vertices.push_back({-kTile / 2 + x * cell, 0, -kTile / 2 + z * cell});
    for (int z = 0; z < kTileCells; ++z)
        for (int x = 0; x < kTileCells; ++x) {
            // Vertices lie row by row along x, nine to a row. For x = 0, z = 0 the corners are a =
            // 0, b = 1, c = 9, d = 10, giving triangles 0, 9, 1 and 1, 9, 10. That winding makes
            // the normals point up, and both triangles share the edge b-c, so the tile has no gap.
            const std::uint32_t a = z * (kTileCells + 1) + x, b = a + 1, c = a + kTileCells + 1,
                                d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// The half-tile offset makes the grid symmetric about the origin: i = 0 gives -380 and i = 19
// gives 380, so the tiles cover -400 to 400 m. Drive passes j outside 0 to 19 to extend the road.
Vec3 TileCentre(int i, int j) {
    return Vec3((i - kTiles / 2 + 0.5f) * kTile, 0, (j - kTiles / 2 + 0.5f) * kTile);
}
// Ten cars to a row, 30 m apart, for k from 0 to 99. Car 37 has i = 7, j = 3 and starts at x = 75,
// z = -45 + 50 = 5. The rows span z = -85 to 185, so the bus at z = -250 has room.
Vec3 CarStart(int k) {
    const int i = k % 10, j = k / 10;
    return Vec3((i - 4.5f) * 30.0f, 0, (j - 4.5f) * 30.0f + 50.0f);
}

// A traffic-like car: box body, centre of mass low, wheels FR FL RR RL.
struct CarShape {
    // Both worlds read these figures, so a change here keeps them alike. The box size and the
    // centre of mass are written out separately in each world and must be changed in both.
    static constexpr float mass = 1500, radius = 0.35f, travel = 0.28f, halfTrack = 0.8f,
                           halfBase = 1.4f;
};
// Throttle and steering of car k at step s, the same for both worlds.
void CarControl(int k, float speed, float& torque, float& steerDeg) {
    // The sum binds before the comparison: car 7 gets torque while it is below 8 + 2 = 10 m/s,
    // then coasts until it drops under that again. The spread of limits keeps the cars from all
    // switching together.
    torque = speed < 8.0f + (k % 5) ? 450.0f : 0.0f;
    (void)k;
    // With the 2.8 m wheelbase, 2.8 / tan(15 degrees) is about 10.4 m, the radius of the circle.
    steerDeg = 15.0f;  // circles of 10 m, clear of the neighbours 30 m away
}

// ---------------------------------------------------------------- ours

// The engine's world, built and settled; Steps times n more steps.
struct OursVehicles {
    // Declared first so that the runtime exists before the constructor body creates objects and is
    // destroyed after the vectors below. Those vectors hold plain pointers that this struct never
    // deletes.
    Runtime rt;
    VehicleController* bus = nullptr;
    std::vector<Rigidbody*> cars;
    // Indexed by car, then by wheel in the order of the positions in the constructor: 0 and 1
    // front, 2 and 3 rear. Steps relies on this to steer the front pair and drive the rear pair.
    std::vector<std::vector<WheelCollider*>> wheels;

    OursVehicles() {
        Log::SetConsole(false);
        auto tile = TileMesh();
        for (int i = 0; i < kTiles; ++i)
            for (int j = 0; j < kTiles; ++j) {
                auto& go = GameObject::Create("Tile");
                go.transform().SetPosition(TileCentre(i, j));
                go.AddComponent<MeshCollider>().sharedMesh = tile;
            }
        auto& busRoot = GameObject::Create("Bus");
        busRoot.tag = "Player";
        busRoot.transform().SetPosition(kBusStart);
        bus = &BuildVehicle(busRoot, VehicleSetup::Bus());
        for (int k = 0; k < kCars; ++k) {
            auto& root = GameObject::Create("Car");
            root.tag = "Car";
            root.layer = 6;
            root.transform().SetPosition(CarStart(k));
            auto& box = root.AddComponent<BoxCollider>();
            box.size = Vec3(1.8f, 1.2f, 4.2f);
            box.center = Vec3(0, 1.0f, 0);
            auto& rb = root.AddComponent<Rigidbody>();
            rb.mass = CarShape::mass;
            rb.drag = 0.1f;
            rb.SetCenterOfMass(Vec3(0, 0.4f, 0));
            cars.push_back(&rb);
            wheels.emplace_back();
            const Vec3 at[4] = {{CarShape::halfTrack, 0.5f, CarShape::halfBase},
                                {-CarShape::halfTrack, 0.5f, CarShape::halfBase},
                                {CarShape::halfTrack, 0.5f, -CarShape::halfBase},
                                {-CarShape::halfTrack, 0.5f, -CarShape::halfBase}};
            for (const Vec3& p : at) {
                auto& w = GameObject::Create("WheelCollider", &root.transform());
                w.transform().SetLocalPosition(p);
                auto& wc = w.AddComponent<WheelCollider>();
                wc.radius = CarShape::radius;
                wc.suspensionDistance = CarShape::travel;
                wheels.back().push_back(&wc);
            }
        }
        Steps(50);  // settle
    }
    double Steps(int n) {
        const auto t0 = Clock::now();
        for (int s = 0; s < n; ++s) {
            bus->SetInputs(0.3f, 1.0f, 0, 0);
            for (int k = 0; k < kCars; ++k) {
                float torque, steer;
                CarControl(k, Vector3::Magnitude(cars[k]->Velocity()), torque, steer);
                wheels[k][0]->steerAngle = wheels[k][1]->steerAngle = steer;
                wheels[k][2]->motorTorque = wheels[k][3]->motorTorque = torque;
            }
            rt.FixedSteps(1);
        }
        return Seconds(t0, Clock::now());
    }
    float CarSpeed() const {
        float mean = 0;
        for (auto* c : cars) mean += Vector3::Magnitude(c->Velocity()) / kCars;
        return mean;
    }
};

// ---------------------------------------------------------------- bare Bullet

struct BareWorld {
    // The order of these members matters. The dispatcher takes the config, and the world takes all
    // four members above it, so each must be built before its user and outlive it. Everything
    // below is destroyed before the world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btVehicleRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // The same static-world setting as ours, so the floor is a fair one.
        world.setForceUpdateAllAabbs(false);
    }
    // The world holds plain pointers to what the vectors own, and those vectors are destroyed
    // before it. Removing everything here leaves the world with no pointer to a freed object when
    // its own destructor runs. Vehicles go first, since they act on the bodies.
    ~BareWorld() {
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // Heights come in measured from the ground and are turned into offsets from the centre of
    // mass, because a Bullet body's origin is its centre of mass. Wheels 0 and 1 must be the front
    // pair. The returned reference stays valid as more vehicles are added, since each one has its
    // own heap block.
    btRaycastVehicle& AddVehicle(float mass, btVector3 half, float boxCentreY, float comY,
                                 const btVector3& pos, const std::vector<btVector3>& wheelTops,
                                 float radius, float travel, bool lowCom) {
        auto box = std::make_unique<btBoxShape>(half);
        auto compound = std::make_unique<btCompoundShape>(false);
        // The compound exists only to shift the box off the body's origin. For a car the offset is
        // 1.0 - 0.4 = 0.6 m up, and with the body placed 0.4 m above pos the box centre is back at
        // 1.0 m.
        compound->addChildShape(
            btTransform(btQuaternion::getIdentity(), btVector3(0, boxCentreY - comY, 0)),
            box.get());
        btVector3 inertia;
        compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, compound.get(), inertia);
        ci.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), pos + btVector3(0, comY, 0));
        auto body = std::make_unique<btRigidBody>(ci);
        // A sleeping body is no longer simulated, so a vehicle that came to rest could stop
        // responding to its engine force and would make the floor too cheap.
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        auto rc = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        const float share = mass / wheelTops.size();
        // Bullet multiplies the spring force by the chassis mass, so stiffness is per kilogram.
        // This value carries the weight at half travel: for a car 9.81 / (4 * 0.14) = 17.5, and
        // 17.5 * 0.14 * 1500 is about 3,680 N, a quarter of its weight.
        tuning.m_suspensionStiffness = 9.81f / (wheelTops.size() * travel * 0.5f);
        // Damping at 0.45 of critical for one wheel's share of the mass, divided by the mass for
        // the same reason as the stiffness. For a car: 0.9 * sqrt(17.5 * 1500 * 375) / 1500, about
        // 1.88.
        tuning.m_suspensionDamping = tuning.m_suspensionCompression =
            2 * 0.45f * std::sqrt(tuning.m_suspensionStiffness * mass * share) / mass;
        // Six times the static load on a wheel, about 22,000 N for a car.
        tuning.m_maxSuspensionForce = 6 * share * 9.81f;
        // This field is in centimetres, unlike the other lengths: 0.28 m becomes 28.
        tuning.m_maxSuspensionTravelCm = travel * 100;
        tuning.m_frictionSlip = 1.0f;
        auto v = std::make_unique<btRaycastVehicle>(tuning, body.get(), rc.get());
        // Axis indices for right, up and forward: x, y and z. They have to agree with the wheel
        // positions, which put the front at positive z.
        v->setCoordinateSystem(0, 1, 2);
        for (size_t i = 0; i < wheelTops.size(); ++i)
            v->addWheel(wheelTops[i] - btVector3(0, comY, 0), btVector3(0, -1, 0),
                        btVector3(-1, 0, 0), travel, radius, tuning, i < 2);
        world.addAction(v.get());
        (void)lowCom;
        // The raw pointers handed to Bullet above remain good, since moving a unique_ptr does not
        // move what it points to.
        shapes.push_back(std::move(box));
        shapes.push_back(std::move(compound));
        bodies.push_back(std::move(body));
        raycasters.push_back(std::move(rc));
        vehicles.push_back(std::move(v));
        return *vehicles.back();
    }
};

// Bare Bullet's world, built and settled; Steps times n more steps.
struct BareVehicles {
    BareWorld b;
    VehicleSetup setup = VehicleSetup::Bus();
    btRaycastVehicle* bus = nullptr;
    std::vector<btRaycastVehicle*> cars;

    BareVehicles() {
        auto tile = TileMesh();
        // The index array built below keeps pointers into these vectors and copies nothing. They
        // must be full before it is made and must not grow afterwards. The tile itself is released
        // when the constructor ends.
        for (auto& v : tile->vertices) b.vertices.insert(b.vertices.end(), {v.x, v.y, v.z});
        for (auto i : tile->indices) b.indices.push_back(static_cast<int>(i));
        b.array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(b.indices.size() / 3), b.indices.data(), 3 * sizeof(int),
            static_cast<int>(tile->vertices.size()), b.vertices.data(), 3 * sizeof(float));
        // One shape, with one triangle tree, serves all 400 tiles; each body only adds a
        // transform.
        auto mesh = std::make_unique<btBvhTriangleMeshShape>(b.array.get(), true);
        // Bullet's default vehicle raycaster only takes rigid bodies as ground.
        for (int i = 0; i < kTiles; ++i)
            for (int j = 0; j < kTiles; ++j) {
                const Vec3 c = TileCentre(i, j);
                // Zero mass makes the body static.
                btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, mesh.get());
                ci.m_startWorldTransform =
                    btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
                auto o = std::make_unique<btRigidBody>(ci);
                b.world.addRigidBody(o.get());
                b.bodies.push_back(std::move(o));
            }
        b.shapes.push_back(std::move(mesh));
        // Puts the suspension's top where the tyre just meets the ground at half travel: top -
        // travel / 2 - radius = 0.
        const float top = setup.wheelRadius + setup.suspensionDistance * 0.5f;
        const float hx = setup.track / 2, fz = setup.wheelbase / 2;
        bus = &b.AddVehicle(setup.mass,
                            btVector3(setup.bodySize.x, setup.bodySize.y, setup.bodySize.z) * 0.5f,
                            setup.groundClearance + setup.bodySize.y / 2, setup.centerOfMassHeight,
                            btVector3(kBusStart.x, kBusStart.y, kBusStart.z),
                            {{-hx, top, fz}, {hx, top, fz}, {-hx, top, -fz}, {hx, top, -fz}},
                            setup.wheelRadius, setup.suspensionDistance, true);
        for (int k = 0; k < kCars; ++k) {
            const Vec3 p = CarStart(k);
            const float hx2 = CarShape::halfTrack, hz = CarShape::halfBase;
            cars.push_back(&b.AddVehicle(
                CarShape::mass, btVector3(0.9f, 0.6f, 2.1f), 1.0f, 0.4f, btVector3(p.x, p.y, p.z),
                {{hx2, 0.5f, hz}, {-hx2, 0.5f, hz}, {hx2, 0.5f, -hz}, {-hx2, 0.5f, -hz}},
                CarShape::radius, CarShape::travel, true));
            // Bullet scales velocity by (1 - damping) to the power of the step's seconds, while a
            // drag d decays it as e^(-d t). The match is 1 - e^(-d): 0.1 gives 0.0952 and 0.05
            // gives 0.0488.
            cars.back()->getRigidBody()->setDamping(0.0952f,
                                                    0.0488f);  // drag 0.1, angular 0.05 as ours
        }
        Steps(50);  // settle
    }
    double Steps(int n) {
        const auto t0 = Clock::now();
        for (int s = 0; s < n; ++s) {
            // The counterpart of SetInputs(0.3, 1, 0, 0) on the engine's bus: full throttle split
            // over the two rear wheels, and 0.3 of full steering on the two front ones.
            for (int w = 2; w < 4; ++w) bus->applyEngineForce(setup.maxDriveForce / 2, w);
            bus->setSteeringValue(0.3f * setup.maxSteerAngle * Mathf::Deg2Rad, 0);
            bus->setSteeringValue(0.3f * setup.maxSteerAngle * Mathf::Deg2Rad, 1);
            for (int k = 0; k < kCars; ++k) {
                float torque, steer;
                CarControl(k, cars[k]->getRigidBody()->getLinearVelocity().length(), torque, steer);
                cars[k]->setSteeringValue(steer * Mathf::Deg2Rad, 0);
                cars[k]->setSteeringValue(steer * Mathf::Deg2Rad, 1);
                // Bullet wants a force at the tyre and not a torque: 450 / 0.35 is about 1,286 N
                // on each rear wheel.
                cars[k]->applyEngineForce(torque / CarShape::radius, 2);
                cars[k]->applyEngineForce(torque / CarShape::radius, 3);
            }
            // Zero substeps tells Bullet to take exactly one step of the given length, with no
            // time carried over, so n calls are n steps.
            b.world.stepSimulation(0.02f, 0, 0.02f);
        }
        return Seconds(t0, Clock::now());
    }
    float CarSpeed() const {
        float mean = 0;
        for (auto* c : cars) mean += c->getRigidBody()->getLinearVelocity().length() / kCars;
        return mean;
    }
};

// Median and range of the pairwise ratios ours / floor, and the median of each side.
struct Paired {
    double ours = 0, floor = 0, ratio = 0, lo = 0, hi = 0;
};
// Takes a copy, so the caller's samples stay in turn order for the pairing. It needs at least one
// value. An even count averages the middle two: ten samples use sorted elements 4 and 5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// Sample i of both lists must come from the same turn, and the lists must be equally long and not
// empty. Dividing turn by turn cancels slow drift of the machine; the median of these ratios need
// not equal the ratio of the two medians.
Paired Pair(const std::vector<double>& ours, const std::vector<double>& floor) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / floor[i]);
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    return {Median(ours), Median(floor), Median(r), *lo, *hi};
}

// ---------------------------------------------------------------- queries

struct Lcg {
    std::uint32_t s = 12345;
    float Next() {
        // Unsigned arithmetic wraps modulo 2^32, so the fixed start value gives the same sequence
        // on each run.
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 give a value from 0 up to but not including 1, and 24 bits
        // fit a float exactly.
        return (s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// The hit counts are totals over all queries, one at most per query, and are printed in pairs so
// that a disagreement between the two sides is visible.
struct QueryFigures {
    Paired ray, overlap;
    int rayHits = 0, overlapHits = 0, bareRayHits = 0, bareOverlapHits = 0;
};

// The engine's queries and bare Bullet's on the same boxes, in turns of 1,000 queries.
QueryFigures RunQueries() {
    constexpr int kBoxes = 500, kQueries = 10000, kTurn = 1000;
    struct Box {
        Vec3 pos, size;
    };
    std::vector<Box> boxes;
    Lcg rng;
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back({Vec3(rng.Range(-100, 100), rng.Range(0, 20), rng.Range(-100, 100)),
                         Vec3(rng.Range(1, 4), rng.Range(1, 4), rng.Range(1, 4))});
    struct Ray {
        Vec3 o, d;
    };
    std::vector<Ray> rays;
    std::vector<Vec3> centres;
    for (int i = 0; i < kQueries; ++i) {
        const Vec3 o(rng.Range(-100, 100), rng.Range(0, 20), rng.Range(-100, 100));
        const Vec3 d =
            Vector3::Normalized(Vec3(rng.Range(-1, 1), rng.Range(-0.3f, 0.3f), rng.Range(-1, 1)));
        rays.push_back({o, d});
        centres.push_back(Vec3(rng.Range(-100, 100), rng.Range(0, 20), rng.Range(-100, 100)));
    }
    Runtime rt;
    Log::SetConsole(false);
    for (auto& b : boxes) {
        auto& go = GameObject::Create("Box");
        go.transform().SetPosition(b.pos);
        go.AddComponent<BoxCollider>().size = b.size;
    }
    rt.FixedSteps(1);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (auto& b : boxes) {
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(b.pos.x, b.pos.y, b.pos.z)));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();
    btSphereShape sphere(2.0f);
    // The floor's overlap: the broadphase's boxes that touch the sphere's, then Bullet's
    // convex pair test on each (a distance, no contact manifolds), every overlap listed as
    // ours lists them.
    struct Candidates : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* p) override {
            found.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
            return true;
        }
    };
    const auto bareOverlap = [&](const Vec3& c) {
        const btTransform at(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
        btVector3 lo, hi;
        sphere.getAabb(at, lo, hi);
        Candidates cands;
        broadphase.aabbTest(lo, hi, cands);
        int n = 0;
        for (const btCollisionObject* o : cands.found) {
            btVoronoiSimplexSolver simplex;
            btGjkEpaPenetrationDepthSolver epa;
            btGjkPairDetector gjk(
                &sphere, static_cast<const btConvexShape*>(o->getCollisionShape()), &simplex, &epa);
            btGjkPairDetector::ClosestPointInput in;
            in.m_transformA = at;
            in.m_transformB = o->getWorldTransform();
            btPointCollector out;
            gjk.getClosestPoints(in, out, nullptr);
            n += out.m_hasResult && out.m_distance <= 0;
        }
        return n;
    };

    QueryFigures f;
    std::vector<double> ray, bareRay, overlap, bareOverlaps;
    for (int from = 0; from < kQueries; from += kTurn) {
        const int to = from + kTurn;
        RaycastHit hit;
        auto t0 = Clock::now();
        for (int i = from; i < to; ++i)
            f.rayHits += Physics::Raycast(rays[i].o, rays[i].d, hit, 100.0f);
        auto t1 = Clock::now();
        for (int i = from; i < to; ++i) {
            // Bullet's own default cast for convex shapes, as a plain game would use it.
            const btVector3 a(rays[i].o.x, rays[i].o.y, rays[i].o.z);
            const btVector3 b = a + btVector3(rays[i].d.x, rays[i].d.y, rays[i].d.z) * 100.0f;
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            f.bareRayHits += cb.hasHit();
        }
        auto t2 = Clock::now();
        // Ours and the floor's overlaps, the one first that went second last turn.
        const auto oursOverlap = [&] {
            for (int i = from; i < to; ++i)
                f.overlapHits += !Physics::OverlapSphere(centres[i], 2.0f).empty();
        };
        const auto floorOverlap = [&] {
            for (int i = from; i < to; ++i) f.bareOverlapHits += bareOverlap(centres[i]) > 0;
        };
        const bool oursFirst = (from / kTurn) % 2 == 0;
        oursFirst ? oursOverlap() : floorOverlap();
        auto t3 = Clock::now();
        oursFirst ? floorOverlap() : oursOverlap();
        auto t4 = Clock::now();
        ray.push_back(Seconds(t0, t1) / kTurn);
        bareRay.push_back(Seconds(t1, t2) / kTurn);
        overlap.push_back(Seconds(oursFirst ? t2 : t3, oursFirst ? t3 : t4) / kTurn);
        bareOverlaps.push_back(Seconds(oursFirst ? t3 : t2, oursFirst ? t4 : t3) / kTurn);
    }
    for (auto& o : objects) world.removeCollisionObject(o.get());
    f.ray = Pair(ray, bareRay);
    f.overlap = Pair(overlap, bareOverlaps);
    return f;
}

// ---------------------------------------------------------------- the drive

int Drive(bool van) {
    Runtime rt;
    Log::SetConsole(false);
    auto tile = TileMesh();
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles * 3; ++j) {
            auto& go = GameObject::Create("Tile");
            go.transform().SetPosition(TileCentre(i, j - kTiles));
            go.AddComponent<MeshCollider>().sharedMesh = tile;
        }
    const VehicleSetup setup = van ? VehicleSetup::Van() : VehicleSetup::Bus();
    auto& root = GameObject::Create(setup.name);
    root.transform().SetPosition(Vec3(0, 0, -300));
    auto& vc = BuildVehicle(root, setup);
    struct Leg {
        float until, steer, throttle, brake, handbrake;
        const char* what;
    };
    const Leg script[] = {{2, 0, 0, 0, 0, "parked"},
                          {22, 0, 1, 0, 0, "full throttle"},
                          {26, 0, 0, 0, 0, "coast"},
                          {31, 0, 0, 1, 0, "full brake"},
                          {39, 0, -1, 0, 0, "reverse"},
                          {41, 0, 0, 1, 0, "brake"},
                          {53, 0.6f, 0.5f, 0, 0, "half throttle, steer right"},
                          {56, 0, 0, 0, 1, "handbrake"},
                          {58, 0, 0, 0, 0, "rest"}};
    std::printf("%s: %.0f kg, top speed %.0f m/s, reverse %.0f m/s, steer %.0f deg\n",
                setup.name.c_str(), setup.mass, setup.topSpeed, setup.reverseSpeed,
                setup.maxSteerAngle);
    std::printf("%6s %9s %8s %7s %9s %9s  %s\n", "t s", "speed m/s", "km/h", "steer", "x m", "z m",
                "input");
    int step = 0;
    for (const Leg& leg : script) {
        while (step * 0.02f < leg.until - 1e-4f) {
            vc.SetInputs(leg.steer, leg.throttle, leg.brake, leg.handbrake);
            rt.FixedSteps(1);
            ++step;
            if (step % 25 == 0) {
                const Vec3 p = vc.transform().Position();
                std::printf("%6.1f %9.2f %8.1f %7.1f %9.2f %9.2f  %s\n", step * 0.02f,
                            vc.ForwardSpeed(), vc.ForwardSpeed() * 3.6f, vc.CurrentSteerAngle(),
                            p.x, p.z + 300, leg.what);
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool drive = false, van = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--drive"))
            drive = true;
        else if (!std::strcmp(argv[i], "--van"))
            van = true;
        else {
            std::fprintf(stderr, "usage: bench_physics [--drive [--van]]\n");
            return 2;
        }
    }
    if (drive) return Drive(van);

    std::printf(
        "vehicles: 1 kit bus + %d bodies on 4 wheel colliders, %dx%d tiles of 40 m (mesh), %d "
        "steps of 0.02 s\n",
        kCars, kTiles, kTiles, kSteps);
    std::printf("  engine and bare Bullet in turns of %d steps; per step, medians of %d turns\n",
                kTurn, kSteps / kTurn);
    Paired vehicles;
    float busSpeed = 0, carSpeed = 0, bareBusSpeed = 0, bareCarSpeed = 0;
    {
        OursVehicles ours;
        BareVehicles bare;
        std::vector<double> a, b;
        for (int s = 0; s < kSteps; s += kTurn) {
            a.push_back(ours.Steps(kTurn) / kTurn);
            b.push_back(bare.Steps(kTurn) / kTurn);
        }
        vehicles = Pair(a, b);
        busSpeed = ours.bus->ForwardSpeed();
        carSpeed = ours.CarSpeed();
        bareBusSpeed = bare.bus->getRigidBody()->getLinearVelocity().length();
        bareCarSpeed = bare.CarSpeed();
    }
    std::printf(
        "  engine (runtime, physics world, kit): %.3f ms per step  (bus %.1f m/s, cars %.1f m/s)\n",
        vehicles.ours * 1e3, busSpeed, carSpeed);
    std::printf(
        "  bare Bullet raycast vehicles:         %.3f ms per step  (bus %.1f m/s, cars %.1f m/s)\n",
        vehicles.floor * 1e3, bareBusSpeed, bareCarSpeed);
    std::printf("  ratio: %.2f (turns %.2f-%.2f)\n", vehicles.ratio, vehicles.lo, vehicles.hi);
    const QueryFigures q = RunQueries();
    std::printf(
        "queries: 10000 each against 500 static boxes, in turns of 1000 with bare Bullet\n");
    std::printf(
        "  Raycast (100 m):        %.2f us  (bare rayTest, default cast, %.2f us; ratio %.2f, "
        "turns %.2f-%.2f; hits %d / %d)\n",
        q.ray.ours * 1e6, q.ray.floor * 1e6, q.ray.ratio, q.ray.lo, q.ray.hi, q.rayHits,
        q.bareRayHits);
    std::printf(
        "  OverlapSphere (r 2 m):  %.2f us  (bare broadphase + pair test %.2f us; ratio %.2f, "
        "turns "
        "%.2f-%.2f; hits %d / %d)\n",
        q.overlap.ours * 1e6, q.overlap.floor * 1e6, q.overlap.ratio, q.overlap.lo, q.overlap.hi,
        q.overlapHits, q.bareOverlapHits);
    kemudi::bench::PrintJsonLine({{"bench", "physics"},
                                  {"vehicles_ratio", vehicles.ratio},
                                  {"vehicles_ratio_min", vehicles.lo},
                                  {"vehicles_ratio_max", vehicles.hi},
                                  {"vehicle_step_ms", vehicles.ours * 1e3},
                                  {"ray_ratio", q.ray.ratio},
                                  {"ray_ratio_min", q.ray.lo},
                                  {"ray_ratio_max", q.ray.hi},
                                  {"ray_us", q.ray.ours * 1e6},
                                  {"overlap_ratio", q.overlap.ratio},
                                  {"overlap_ratio_min", q.overlap.lo},
                                  {"overlap_ratio_max", q.overlap.hi},
                                  {"overlap_us", q.overlap.ours * 1e6}});
    return 0;
}
