/*
 * Runs the physics engine through small scenes and checks where bodies end up, what queries report
 * and which contact callbacks arrive. Each scene is built from helpers that make boxes, bodies or
 * a wheeled cart, advanced in whole fixed steps or frames, then compared with distances worked out
 * by hand or by a plain geometric model. Creation order matters, since overlap results and stored
 * box indices depend on it. Callbacks are collected as strings by a logging component, so their
 * order and number can be checked after the steps have run.
 */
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
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

using namespace kemudi;

namespace {

// A NaN compares false with everything, itself included, so results that might hold one are tested
// with IsFinite before any distance check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Records the contact callbacks an object receives as "<Hook>:<other object>".
class ContactLog : public Behaviour {
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    // Matches the whole string, so the hook and the other object's name must both agree. Each
    // comparison adds 0 or 1, giving 0 when the event never came.
    int Count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }

private:
    void OnTriggerEnter(Collider& c) override {
        events.push_back("TriggerEnter:" + c.gameObject().name);
    }
    void OnTriggerStay(Collider& c) override {
        events.push_back("TriggerStay:" + c.gameObject().name);
    }
    // Reads the other object's name inside the callback, so an exit raised by a destroy has to
    // arrive while that object can still be read.
    void OnTriggerExit(Collider& c) override {
        events.push_back("TriggerExit:" + c.gameObject().name);
    }
    void OnCollisionEnter(Collision& c) override {
        events.push_back("CollisionEnter:" + c.gameObject->name);
        // push_back stores a copy, which lets a test inspect contacts and velocity long after the
        // callback has returned.
        collisions.push_back(c);
    }
    void OnCollisionExit(Collision& c) override {
        events.push_back("CollisionExit:" + c.gameObject->name);
    }
};

// The framework constructs a new fixture for each TEST_F, so every test begins with its own
// Runtime and names such as "Ground" or "Crate" can be reused freely between tests.
class PhysicsTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the console is switched off with rt
    // already in existence. Tests that make a second Runtime repeat the call after it.
    PhysicsTest() { Log::SetConsole(false); }

    // What makes the box static is the absence of a Rigidbody. The size is assigned after
    // AddComponent has returned, so the collision shape has to be built later than that, from the
    // values then set.
    GameObject& StaticBox(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        auto& go = GameObject::Create(name);
        go.layer = layer;
        go.transform().SetPosition(pos);
        go.AddComponent<BoxCollider>().size = size;
        return go;
    }
    // Ground whose top is at y = 0.
    GameObject& Ground() { return StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400)); }
    // The position is set before the collider and body are added, so both begin at pos. Size, mass
    // and the flags that tests change afterwards are plain assignments that the next step must
    // pick up.
    Rigidbody& DynamicBox(const std::string& name, Vec3 pos, Vec3 size = Vec3(1.0f),
                          float mass = 1) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        go.AddComponent<BoxCollider>().size = size;
        auto& rb = go.AddComponent<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
    // One step is 0.02 s: a body at 10 m/s covers 0.2 m in it, and 50 steps make a second. The
    // distances expected in the tests rest on this.
    void Steps(int n) { rt.FixedSteps(n); }

    Runtime rt;
};

// Keeps the order of the hits, so comparing with a list of names checks the sorting as well as the
// set of objects found.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject()->name);
    return out;
}
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject().name);
    return out;
}
using Strings = std::vector<std::string>;

}  // namespace

TEST_F(PhysicsTest, FallingBoxComesToRestOnTheGroundAndTransformFollows) {
    Ground();
    auto& rb = DynamicBox("Crate", Vec3(0, 5, 0));
    // Four seconds. The crate's underside starts 4.5 m up and lands after about sqrt(2 * 4.5 /
    // 9.81) = 0.96 s, which leaves three seconds to settle with its centre at half its height,
    // 0.5.
    Steps(200);
    EXPECT_NEAR(rb.transform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb.Position().y, rb.transform().Position().y, 1e-5f);
    EXPECT_LT(Vector3::Magnitude(rb.Velocity()), 0.05f);
}

TEST_F(PhysicsTest, BodySettingsTable) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> set;
        float minY, maxY;  // after one second, dropped from y = 3
    };
    // The ranges separate the outcomes. Free fall for one second is about 4.9 m, so without
    // collisions the box ends near 3 - 4.9 = -1.9. With drag 20 the speed levels off near 9.81 /
    // 20 = 0.49 m/s, so it ends near y = 2.5.
    const std::vector<Case> cases = {
        {"plain body lands", [](Rigidbody&) {}, 0.45f, 0.55f},
        {"no gravity stays", [](Rigidbody& rb) { rb.useGravity = false; }, 2.99f, 3.01f},
        {"frozen y stays", [](Rigidbody& rb) { rb.constraints = Freeze::kPositionY; }, 2.99f,
         3.01f},
        {"collisions off falls through", [](Rigidbody& rb) { rb.detectCollisions = false; }, -10.0f,
         -0.5f},
        {"kinematic stays", [](Rigidbody& rb) { rb.isKinematic = true; }, 2.99f, 3.01f},
        {"heavy drag falls slowly", [](Rigidbody& rb) { rb.drag = 20.0f; }, 2.0f, 2.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a Runtime of its own, so the Ground and Crate of one case cannot meet
        // those of the next. It must be declared before the helpers are called, as they take no
        // runtime argument, and it is this one, not rt, that is stepped.
        Runtime local;
        Log::SetConsole(false);
        StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
        auto& rb = DynamicBox("Crate", Vec3(0, 3, 0));
        // Applied after the body is made but before the first step, so the setting covers the
        // whole fall.
        c.set(rb);
        local.FixedSteps(50);
        const float y = rb.transform().Position().y;
        EXPECT_GE(y, c.minY);
        EXPECT_LE(y, c.maxY);
    }
}

TEST_F(PhysicsTest, FreezeRotationKeepsABoxUprightWhenHitOffCentre) {
    Ground();
    auto& rb = DynamicBox("Crate", Vec3(0, 0.5f, 0));
    rb.SetFreezeRotation(true);
    Steps(5);
    // The lever arm (0.5, 0.4, 0) crossed with the impulse (0, 0, 200) gives a turning impulse of
    // (80, -100, 0), which would visibly spin a 1 kg box. Only the push along z may remain, which
    // the second check below confirms.
    rb.AddForceAtPosition(Vec3(0, 0, 200), rb.transform().Position() + Vec3(0.5f, 0.4f, 0),
                          ForceMode::Impulse);
    Steps(30);
    EXPECT_LT(Quaternion::Angle(rb.transform().Rotation(), Quaternion::Identity()), 0.01f);
    EXPECT_GT(rb.transform().Position().z, 1.0f);
}

TEST_F(PhysicsTest, TeleportMovesTheBodyAndAZeroedVelocityStaysZero) {
    auto& rb = DynamicBox("Bus", Vec3(0, 5, 0));
    // Without gravity nothing but the set velocity moves the body, so 10 steps at 10 m/s give
    // exactly 2 m.
    rb.useGravity = false;
    rb.SetVelocity(Vec3(10, 0, 0));
    Steps(10);
    EXPECT_NEAR(rb.transform().Position().x, 2.0f, 0.01f);

    // A hand-made move keeps the velocity, as the body still flies.
    rb.transform().SetPosition(Vec3(-50, 5, 0));
    // One step at the kept 10 m/s adds 0.2 m to the new x: -50 + 0.2 = -49.8. A move that cleared
    // the velocity would leave -50.
    Steps(1);
    EXPECT_NEAR(rb.transform().Position().x, -49.8f, 0.01f);
    EXPECT_NEAR(rb.Velocity().x, 10.0f, 1e-3f);

    // The teleport of the game: new pose, then velocity and spin zeroed.
    rb.transform().SetPositionAndRotation(Vec3(100, 7, 3), Quaternion::Euler(0, 90, 0));
    // The zeroing has to follow the move, because a move alone keeps the old velocity. The value
    // must read back as zero at once, before any step, and still be zero after three.
    rb.SetVelocity(Vec3(0.0f));
    rb.SetAngularVelocity(Vec3(0.0f));
    EXPECT_EQ(rb.Velocity(), Vec3(0.0f));
    Steps(3);
    EXPECT_NEAR(Vector3::Distance(rb.transform().Position(), Vec3(100, 7, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(rb.transform().Rotation(), Quaternion::Euler(0, 90, 0)), 0.0f,
                0.01f);
    EXPECT_EQ(rb.Velocity(), Vec3(0.0f));
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Ground();
    auto& pusher = DynamicBox("Pusher", Vec3(0, 0.5f, 0));
    pusher.isKinematic = true;
    auto& crate = DynamicBox("Crate", Vec3(0, 0.5f, 2));
    Steps(5);
    for (int i = 0; i < 100; ++i) {
        // Moving 0.04 m before each step amounts to 2 m/s. The last pass has i = 99, hence z =
        // 3.96. The pusher's front face is then at 4.46 and a crate in contact has its centre near
        // 4.96, so the 4.2 limit allows for some overlap but not for a pusher that passes through.
        pusher.transform().SetPosition(Vec3(0, 0.5f, 0.04f * i));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().Position().z, 3.96f, 1e-4f);
    EXPECT_GT(crate.transform().Position().z, 4.2f);
}

TEST_F(PhysicsTest, RaycastOrderMasksTriggersAndIgnoredBody) {
    StaticBox("Near", Vec3(0, 0, 5), Vec3(1.0f));
    auto& trigger = StaticBox("Zone", Vec3(0, 0, 7), Vec3(1.0f));
    trigger.GetComponent<BoxCollider>()->isTrigger = true;
    StaticBox("Mid", Vec3(0, 0, 10), Vec3(1.0f), 3);
    StaticBox("Hidden", Vec3(0, 0, 12), Vec3(1.0f), Layers::kIgnoreRaycast);
    StaticBox("Far", Vec3(0, 0, 15), Vec3(1.0f));

    // No step has run yet, so the queries must already see the colliders and the trigger flag set
    // above. Front faces lie half a metre before the centres: 4.5, 6.5, 9.5, 11.5 and 14.5.
    const Vec3 o(0, 0, 0), fwd(0, 0, 1);
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd)), (Strings{"Near", "Zone", "Mid", "Far"}));
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd, kInfinity, Layers::kDefaultRaycast,
                                        QueryTriggers::Ignore)),
              (Strings{"Near", "Mid", "Far"}));
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd, kInfinity, Layers::kAll)),
              (Strings{"Near", "Zone", "Mid", "Hidden", "Far"}));
    // Masks are bit sets with one bit per layer, so layer 3 is selected by 1 << 3 and not by the
    // number 3.
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd, kInfinity, 1 << 3)), (Strings{"Mid"}));
    // A length of 9 ends before Mid's face at 9.5, so the list stops at Zone.
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd, 9.0f)), (Strings{"Near", "Zone"}));
    // Changes the setting that queries fall back on when they pass no trigger choice. It is put
    // back straight afterwards because the remaining queries here rely on it too.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics::RaycastAll(o, fwd, 9.0f)), (Strings{"Near"}));
    Physics::SetQueriesHitTriggers(true);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(o, fwd, hit));
    EXPECT_EQ(hit.gameObject()->name, "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FALSE(Physics::Raycast(o, -fwd, hit));
    // From inside a collider the ray and the sphere see only what lies beyond it.
    EXPECT_EQ(Names(Physics::RaycastAll(Vec3(0, 0, 5), fwd, 9.0f)), (Strings{"Zone", "Mid"}));
    ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 5), 0.2f, fwd, hit, 20, Layers::kDefaultRaycast,
                                    QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name, "Mid");
    // The distance is how far the sphere's centre travels: from z = 5 to Mid's face at 9.5 less
    // the radius 0.2, so 4.3.
    EXPECT_NEAR(hit.distance, 4.3f, 0.01f);

    // A body's colliders are skipped when it is the ignored body.
    auto& car = DynamicBox("Car", Vec3(0, 0, 2), Vec3(1.0f));
    car.isKinematic = true;
    ASSERT_TRUE(Physics::Raycast(o, fwd, hit));
    EXPECT_EQ(hit.gameObject()->name, "Car");
    EXPECT_EQ(hit.rigidbody, &car);
    ASSERT_TRUE(Physics::Raycast(o, fwd, hit, kInfinity, Layers::kDefaultRaycast,
                                 QueryTriggers::UseGlobal, &car));
    EXPECT_EQ(hit.gameObject()->name, "Near");
}

// Rays meet boxes where their faces are, however long or turned the box, and name the
// collider of the compound child they strike.
TEST_F(PhysicsTest, RaysMeetLongTurnedAndChildBoxesOnTheirFaces) {
    StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(840, 1, 840));
    auto& turned = StaticBox("Turned", Vec3(0, 1, -20), Vec3(2, 2, 2));
    turned.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto& car = DynamicBox("Car", Vec3(30, 1, 0), Vec3(2, 1, 2));
    car.isKinematic = true;
    auto& roof = GameObject::Create("Roof", &car.transform());
    roof.transform().SetLocalPosition(Vec3(0, 1.5f, 0));
    roof.AddComponent<BoxCollider>().size = Vec3(1, 1, 1);
    // The boxes were turned and parented after creation, and this step runs before any ray is
    // cast.
    Steps(1);
    struct Case {
        Vec3 from, dir;
        const char* name;
        float distance;
        float facing;  // cosine between the normal and the ray, reversed
    };
    // Expected distances run to the face, not the centre. The ground ends at x = -420, so a ray
    // from -430 travels 10. The turned box's face is met 1 / cos(30) = 1.155 from its centre,
    // giving 8.845, and its normal leans 30 degrees off the ray. Roof sits at 1 + 1.5 = 2.5 with
    // its top at 3, so from y = 5 the distance is 2.
    const Case cases[] = {
        {{0, 1, 0}, {0, -1, 0}, "Ground", 1.0f, 1.0f},
        {{200, 0.3f, 300}, {0, -1, 0}, "Ground", 0.3f, 1.0f},
        {{419.5f, 0.6f, -419.5f}, {0, -1, 0}, "Ground", 0.6f, 1.0f},
        {{-430, -0.5f, 0}, {1, 0, 0}, "Ground", 10.0f, 1.0f},
        {{10, 1, -20},
         {-1, 0, 0},
         "Turned",
         10.0f - 1.0f / std::cos(30 * Mathf::Deg2Rad),
         std::cos(30 * Mathf::Deg2Rad)},
        {{30, 5, 0}, {0, -1, 0}, "Roof", 2.0f, 1.0f},
        {{20, 1, 0}, {1, 0, 0}, "Car", 9.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.from, c.dir, hit, 50.0f));
        EXPECT_EQ(hit.gameObject()->name, c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // Checks that the reported point agrees with the reported distance along the ray. The
        // directions in the table must be of unit length for this to hold.
        EXPECT_NEAR(Vector3::Distance(hit.point, c.from + c.dir * c.distance), 0.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(hit.normal, -c.dir), c.facing, 1e-3f);
        EXPECT_NEAR(Vector3::Magnitude(hit.normal), 1.0f, 1e-4f);
    }
}

// A town of boxes and a few bodies, crossed by rays in every direction, answers as the
// boxes' own faces say, also after the bodies move and one box moves, one goes and one
// comes (rays walk a grid of the world that must follow).
TEST_F(PhysicsTest, RaysAcrossATownOfBoxesSeeTheNearestFaceAfterEdits) {
    struct Placed {
        GameObject* go;
        Vec3 pos, size;
    };
    // The test's own model of the scene. Each pos must be changed together with its object, and go
    // is null once the object is destroyed. Later code picks entries by index: Road is 0 and Bi_j
    // is 1 + 12 * i + j.
    std::vector<Placed> boxes;
    auto place = [&](const std::string& name, Vec3 pos, Vec3 size) {
        boxes.push_back({&StaticBox(name, pos, size), pos, size});
    };
    place("Road", Vec3(0, -0.5f, 0), Vec3(300, 1, 6));
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // Widths run from 2 to 6 and depths from 3 to 6, and the centre is lifted by w / 2 so
            // each box stands on y = 0. The i % 3 term shifts the rows, so faces do not all line
            // up.
            const float w = 2.0f + static_cast<float>((i * 7 + j * 3) % 5);
            place("B" + std::to_string(i) + "_" + std::to_string(j),
                  Vec3(-110 + i * 20.0f, w * 0.5f, -110 + j * 20.0f + (i % 3)),
                  Vec3(w, w, 3.0f + static_cast<float>(j % 4)));
        }
    // Finds the nearest box by slabs: on each axis the ray is between the two faces for some
    // interval of distances, and it hits the box if the three intervals share a stretch. This
    // holds only for boxes that are not turned, which is why the scene only ever moves them. An
    // empty name means no hit within len.
    auto expected = [&](Vec3 o, Vec3 d, float len, std::string& name) {
        float best = len;
        name.clear();
        for (const Placed& b : boxes) {
            if (!b.go) continue;
            // Ending the interval at the best distance so far rules out boxes that begin farther
            // away than one already found.
            float t0 = 0, t1 = best;
            bool in = true;
            for (int k = 0; k < 3 && in; ++k) {
                const float lo = b.pos[k] - b.size[k] / 2, hi = b.pos[k] + b.size[k] / 2;
                // A ray parallel to the slab would divide by zero, so the axis only asks whether
                // the origin lies between the two faces.
                if (std::fabs(d[k]) < 1e-9f) {
                    in = o[k] >= lo && o[k] <= hi;
                    continue;
                }
                // For a ray going down from y = 5 onto the road, with faces at -1 and 0, a = 6 and
                // c = 5. They are swapped so that a is the entry distance, 5.
                float a = (lo - o[k]) / d[k], c = (hi - o[k]) / d[k];
                if (a > c) std::swap(a, c);
                t0 = std::max(t0, a);
                t1 = std::min(t1, c);
                in = t0 <= t1;
            }
            // A box that holds the origin keeps t0 at 0 and is passed over, as the engine's rays
            // skip a collider they start in.
            if (in && t0 > 0 && t0 < best) {
                best = t0;
                name = b.go->name;
            }
        }
        return best;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Restarted on every call, so each stage casts the same first 400 rays and only the scene
        // differs between stages.
        std::uint32_t seed = 12345;
        auto next = [&] {
            // Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits divided by
            // 2^24 give a value from 0 up to but not including 1, and 24 bits fit a float exactly.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        const int aimed = static_cast<int>(boxes.size());
        for (int n = 0; n < 400 + aimed; ++n) {
            // Origins off the boxes' faces, some beyond the town; a few rays straight down;
            // then one ray at each box from 15 m off.
            Vec3 o(-160 + 320 * next(), 0.25f + 9 * next(), -160 + 320 * next());
            Vec3 d = n % 10 == 0 ? Vec3(0, -1, 0)
                                 : Vector3::Normalized(
                                       Vec3(next() - 0.5f, 0.2f * (next() - 0.5f), next() - 0.5f));
            // Mixes long rays that cross the whole town with short ones that often end before
            // reaching anything, so misses are checked as well as hits.
            float len = n % 3 == 0 ? 400.0f : 30.0f;
            if (n >= 400) {
                const Placed& b = boxes[n - 400];  // a removed box too: nothing left there
                // The offset has length sqrt(12^2 + 0.3^2 + 9^2), about 15, so a ray of 30 reaches
                // the box wherever it has moved. Another box may stand in between, and then the
                // model expects that one.
                o = b.pos + Vec3(12, 0.3f, 9);
                d = Vector3::Normalized(b.pos - o);
                len = 30.0f;
            }
            std::string want;
            const float dist = expected(o, d, len, want);
            RaycastHit hit;
            const bool got = Physics::Raycast(o, d, hit, len);
            const bool inside = dist == 0.0f;  // starts inside a box: skip the case
            if (inside) continue;
            // A failed ASSERT returns from the enclosing function, which here is this lambda, so
            // the later stages still run. It also requires that the lambda return nothing.
            ASSERT_EQ(got, !want.empty()) << n;
            if (!got) continue;
            EXPECT_EQ(hit.gameObject()->name, want) << n;
            EXPECT_NEAR(hit.distance, dist, 1e-3f) << n;
        }
    };
    // Vans: bodies among the boxes, one off the town's edge.
    for (int k = 0; k < 3; ++k) {
        const Vec3 at(-95 + 70.0f * k, 1, k == 2 ? 190.0f : -99);
        Rigidbody& van = DynamicBox("Van" + std::to_string(k), at, Vec3(2, 2, 5));
        van.isKinematic = true;
        // The vans must be the last three entries, as the move below finds them by counting back
        // from the end. Nothing may be placed between the two loops.
        boxes.push_back({&van.gameObject(), at, Vec3(2, 2, 5)});
    }
    Steps(1);
    check("as built");
    for (size_t k = boxes.size() - 3; k < boxes.size(); ++k) {
        // The model is updated first and the object is then moved to the same value, so the two
        // cannot drift apart.
        boxes[k].pos += Vec3(21, 0, 17);
        boxes[k].go->transform().SetPosition(boxes[k].pos);
    }
    Steps(1);
    check("after the vans drove");
    // Entries 40 and 41 are B3_3 and B3_4. The first goes onto the road amid the town, the second
    // to a spot outside the rows of boxes.
    boxes[40].go->transform().SetPosition(boxes[40].pos = Vec3(5, 1, 0.5f));
    boxes[41].go->transform().SetPosition(boxes[41].pos = Vec3(-150, 1, 150));
    Steps(1);
    check("after a move");
    Destroy(*boxes[70].go);
    // Cleared before the frame that frees the object, since the model would otherwise read the
    // name of a freed object.
    boxes[70].go = nullptr;
    // A frame of zero length brings the end-of-frame removal without moving time on.
    rt.Frames(1, 0.0f);
    check("after a removal");
    place("Late", Vec3(30, 2, -30), Vec3(8, 4, 8));
    // No step comes between placing the box and casting, so the rays must find a collider that was
    // only just made.
    check("after an addition");
}

// A sphere touches a box when the box's nearest point lies within its radius: on a face,
// at a corner, on a turned box and on a body's child box, for small and spawn-sized spheres.
TEST_F(PhysicsTest, SpheresTouchBoxesWithinTheirRadius) {
    auto& turned = StaticBox("Turned", Vec3(0, 0, 0), Vec3(1.8f, 1.4f, 4.4f));
    turned.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto& car = DynamicBox("Car", Vec3(100, 0, 0), Vec3(2, 1, 2));
    car.isKinematic = true;
    auto& roof = GameObject::Create("Roof", &car.transform());
    roof.transform().SetLocalPosition(Vec3(0, 1.5f, 0));
    roof.AddComponent<BoxCollider>().size = Vec3(1, 1, 1);
    Steps(1);
    const Quat q = Quaternion::Euler(0, 30, 0);
    // The face direction is the box's turned x axis. The corner direction follows the half
    // diagonal, so from any point further out along it the nearest point of the box is the corner
    // itself.
    const Vec3 face = q * Vec3(1, 0, 0), corner = q * Vector3::Normalized(Vec3(0.9f, 0.7f, 2.2f));
    const Vec3 cornerPoint = q * Vec3(0.9f, 0.7f, 2.2f);
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        const char* touched;  // nullptr: none
    };
    // Each pair lies 0.01 either side of touching. On the face that is the half width 0.9 plus the
    // radius. Roof is centred at y = 1.5 with its top at 2, so a sphere of radius 1 touches it
    // from 2.99 and misses from 3.01.
    const Case cases[] = {
        {"face, just in", face * (0.9f + 2.0f - 0.01f), 2.0f, "Turned"},
        {"face, just out", face * (0.9f + 2.0f + 0.01f), 2.0f, nullptr},
        {"spawn sphere, just in", face * (0.9f + 35.0f - 0.01f), 35.0f, "Turned"},
        {"spawn sphere, just out", face * (0.9f + 35.0f + 0.01f), 35.0f, nullptr},
        {"corner, just in", cornerPoint + corner * 1.99f, 2.0f, "Turned"},
        {"corner, just out", cornerPoint + corner * 2.01f, 2.0f, nullptr},
        {"child box from above", Vec3(100, 2.99f, 0), 1.0f, "Roof"},
        {"child box, just out", Vec3(100, 3.01f, 0), 1.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = Physics::OverlapSphere(c.centre, c.radius);
        EXPECT_EQ(Names(found), c.touched ? Strings{c.touched} : Strings{});
        // The yes-or-no query must agree with the list for the same sphere, on both sides of the
        // limit.
        EXPECT_EQ(Physics::CheckSphere(c.centre, c.radius), c.touched != nullptr);
    }
}

TEST_F(PhysicsTest, SphereCastReturnsTheFreeDistanceAndRespectsMasks) {
    StaticBox("Wall", Vec3(0, 0, 10), Vec3(10, 10, 1));
    StaticBox("Glass", Vec3(0, 0, 6), Vec3(10, 10, 0.2f), Layers::kIgnoreRaycast);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vec3(0.0f), 1.0f, Vec3(0, 0, 1), hit, 50));
    EXPECT_EQ(hit.gameObject()->name, "Wall");
    // The free distance is the wall's face at 9.5 less the radius 1. With the glass let in by the
    // mask it is 5.9 - 1 = 4.9. The hit point lies on the surface, not at the sphere's centre.
    EXPECT_NEAR(hit.distance, 8.5f, 0.02f);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
    ASSERT_TRUE(Physics::SphereCast(Vec3(0.0f), 1.0f, Vec3(0, 0, 1), hit, 50, Layers::kAll));
    EXPECT_EQ(hit.gameObject()->name, "Glass");
    EXPECT_NEAR(hit.distance, 4.9f, 0.02f);
    // A length of 8 falls short of the 8.5 needed to touch the wall.
    EXPECT_FALSE(Physics::SphereCast(Vec3(0.0f), 1.0f, Vec3(0, 0, 1), hit, 8.0f));
}

TEST_F(PhysicsTest, OverlapsListCollidersInCreationOrderWithMasksAndTriggers) {
    // C is made before A so that the expected order differs from the order of both names and
    // positions. The near faces of C, A, Zone and Car are 1.5 from the origin, so a radius of 2
    // reaches them all and a radius of 1 none.
    StaticBox("C", Vec3(2, 0, 0), Vec3(1.0f));
    StaticBox("A", Vec3(-2, 0, 0), Vec3(1.0f), 6);
    auto& zone = StaticBox("Zone", Vec3(0, 0, 2), Vec3(1.0f));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    StaticBox("Outside", Vec3(0, 0, 20), Vec3(1.0f));
    auto& car = DynamicBox("Car", Vec3(0, 0, -2));
    car.useGravity = false;

    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0.0f), 2.0f)), (Strings{"C", "A", "Zone", "Car"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0.0f), 2.0f, 1 << 6)), (Strings{"A"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0.0f), 2.0f, Layers::kAll, QueryTriggers::Ignore)),
              (Strings{"C", "A", "Car"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vec3(0.0f), 2.0f, Layers::kAll, QueryTriggers::UseGlobal,
                                           &car)),
              (Strings{"C", "A", "Zone"}));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0.0f), 1.0f).empty());
    // World-axis box probes, as the road tiles use to find their neighbours.
    EXPECT_EQ(Names(Physics::OverlapBox(Vec3(2, 0, 0), Vec3(0.6f))), (Strings{"C"}));
    // The second argument is half the size: the box must reach from x = -2 to 2 to touch C and A,
    // whose near faces are at 1.5 and -1.5.
    EXPECT_EQ(Names(Physics::OverlapBox(Vec3(0, 0, 0), Vec3(2.0f, 0.1f, 0.1f))),
              (Strings{"C", "A"}));
    EXPECT_TRUE(Physics::OverlapBox(Vec3(0, 0, 10), Vec3(1.0f)).empty());
    // A turned plank passing C's corner: their bounding boxes overlap, the boxes do not
    // until the plank crosses the corner.
    const Quat diagonal = glm::angleAxis(glm::radians(-45.0f), Vec3(0, 1, 0));
    EXPECT_TRUE(
        Physics::OverlapBox(Vec3(1.4f, 0, 0.6f), Vec3(1.0f, 0.1f, 0.05f), diagonal).empty());
    EXPECT_EQ(Names(Physics::OverlapBox(Vec3(1.5f, 0, 0.5f), Vec3(1.0f, 0.1f, 0.05f), diagonal)),
              (Strings{"C"}));
    EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 0, 20), 0.6f));
}

TEST_F(PhysicsTest, HitsNameTheChildColliderOfABodyAndMeshTriangles) {
    auto& root = GameObject::Create("Truck");
    root.AddComponent<BoxCollider>().size = Vec3(2, 1, 2);
    auto& cab = GameObject::Create("Cab", &root.transform());
    cab.transform().SetLocalPosition(Vec3(0, 0, 3));
    cab.AddComponent<BoxCollider>().size = Vec3(2, 1, 1);
    // Added after both colliders exist, so the body has to take in those already present on its
    // object and on the child.
    auto& rb = root.AddComponent<Rigidbody>();
    rb.isKinematic = true;

    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-5, 0, 20}, {5, 0, 20}, {5, 10, 20}, {-5, 10, 20}};
    // Two triangles split the square along the diagonal from (-5, 0) to (5, 10). The point (4, 1)
    // lies below it in triangle 0 and (-4, 9) above it in triangle 1. Both are wound so that they
    // face -z, toward the rays.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    auto& wall = GameObject::Create("MeshWall");
    wall.AddComponent<MeshCollider>().sharedMesh = mesh;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 10), Vec3(0, 0, -1), hit));
    // The hit names the child that owns the collider, while the rigidbody is the one on the
    // parent.
    EXPECT_EQ(hit.gameObject()->name, "Cab");
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    EXPECT_EQ(hit.collider->AttachedRigidbody(), &rb);
    ASSERT_TRUE(Physics::Raycast(Vec3(4, 1, 10), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject()->name, "MeshWall");
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast(Vec3(-4, 9, 10), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.triangleIndex, 1);
    // A child moved by hand moves its part of the body.
    cab.transform().SetLocalPosition(Vec3(0, 0, 5));
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 10), Vec3(0, 0, -1), hit));
    // Cab's far face has moved from z = 3.5 to 5.5, so the ray from z = 10 now travels 4.5 instead
    // of 6.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(cab.GetComponent<BoxCollider>()->GetBounds().center.z, 5.0f, 1e-3f);
}

TEST_F(PhysicsTest, TriggerReportsEnterStayExitToBothSidesAsABodyPassesThrough) {
    auto& zone = StaticBox("Mud", Vec3(0, 0, 10), Vec3(4, 4, 4));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    auto& zoneLog = zone.AddComponent<ContactLog>();
    auto& ball = GameObject::Create("Ball");
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    auto& rb = ball.AddComponent<Rigidbody>();
    rb.useGravity = false;
    auto& ballLog = ball.AddComponent<ContactLog>();
    rb.SetVelocity(Vec3(0, 0, 10));
    Steps(200);  // 40 m: in at z = 7.5, out at z = 12.5

    ASSERT_FALSE(ballLog.events.empty());
    EXPECT_EQ(ballLog.events.front(), "TriggerEnter:Mud");
    EXPECT_EQ(ballLog.events.back(), "TriggerExit:Mud");
    EXPECT_EQ(ballLog.Count("TriggerEnter:Mud"), 1);
    EXPECT_EQ(ballLog.Count("TriggerExit:Mud"), 1);
    // 5 m at 0.2 m a step: about 25 steps inside, every middle one a stay.
    EXPECT_NEAR(ballLog.Count("TriggerStay:Mud"), 24, 2);
    // Both sides must hear the same number of events, so a stay reported to only one of them would
    // show here.
    EXPECT_EQ(ballLog.events.size(), zoneLog.events.size());
    EXPECT_EQ(zoneLog.events.front(), "TriggerEnter:Ball");
    EXPECT_EQ(zoneLog.events.back(), "TriggerExit:Ball");
}

TEST_F(PhysicsTest, TriggerExitsWhenAColliderIsSwitchedOffAndStaysWhileABodySleeps) {
    Ground();
    auto& zone = StaticBox("Door", Vec3(0, 1, 0), Vec3(4, 2, 4));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    auto& crate = DynamicBox("Crate", Vec3(0, 0.5f, 0));
    auto& log = crate.gameObject().AddComponent<ContactLog>();
    // The crate starts at rest inside the door's volume, so the enter comes early and the
    // remaining steps only add stays. The last event must still be a stay, though the body no
    // longer moves.
    Steps(200);  // long enough to fall asleep
    EXPECT_TRUE(crate.IsSleeping());
    EXPECT_EQ(log.Count("TriggerEnter:Door"), 1);
    EXPECT_EQ(log.Count("TriggerExit:Door"), 0);
    EXPECT_EQ(log.events.back(), "TriggerStay:Door");

    crate.GetComponent<BoxCollider>()->SetEnabled(false);
    // Checked before any step, so the exit must be raised within SetEnabled itself. The steps that
    // follow make sure it is not raised again.
    EXPECT_EQ(log.events.back(), "TriggerExit:Door");
    Steps(5);
    EXPECT_EQ(log.Count("TriggerExit:Door"), 1);
    EXPECT_EQ(log.Count("TriggerEnter:Door"), 1);
}

TEST_F(PhysicsTest, CollisionEnterOnLandingAndExitWhenLifted) {
    auto& ground = Ground();
    auto& groundLog = ground.AddComponent<ContactLog>();
    auto& crate = DynamicBox("Crate", Vec3(0, 2, 0), Vec3(1.0f), 5);
    auto& log = crate.gameObject().AddComponent<ContactLog>();
    // The crate's underside falls 1.5 m, landing after about 0.55 s at roughly sqrt(2 * 9.81 *
    // 1.5) = 5.4 m/s. The 60 steps last 1.2 s, and an enter repeated during the rest of that time
    // would fail the count.
    Steps(60);
    ASSERT_EQ(log.Count("CollisionEnter:Ground"), 1);
    EXPECT_EQ(groundLog.Count("CollisionEnter:Crate"), 1);
    const Collision& c = log.collisions.front();
    EXPECT_EQ(c.collider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts.front().normal.y, 1.0f, 1e-3f);  // from the ground toward the crate
    // The velocity is the other object's as seen from the receiver, so for a falling crate the
    // ground's is positive in y.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);                  // the ground rises toward it
    EXPECT_EQ(groundLog.collisions.front().rigidbody, &crate);

    // Moving the crate away by hand must end the contact just as a real departure would, once on
    // each side.
    crate.transform().SetPosition(Vec3(0, 10, 0));
    Steps(2);
    EXPECT_EQ(log.Count("CollisionExit:Ground"), 1);
    EXPECT_EQ(groundLog.Count("CollisionExit:Crate"), 1);
}

TEST_F(PhysicsTest, NonFiniteValuesAreRefusedWithOneWarning) {
    Ground();
    auto& rb = DynamicBox("Crate", Vec3(0, 0.5f, 0));
    Steps(30);
    // Taken after the crate has settled, since refused values must leave it at this pose.
    const Vec3 rest = rb.transform().Position();
    // Starts capturing here, so that only warnings caused by the values below are counted.
    LogCapture log;
    rb.SetVelocity(Vec3(kNaN, 0, 0));
    rb.AddForce(Vec3(0, std::numeric_limits<float>::infinity(), 0));
    rb.transform().SetPosition(Vec3(kNaN, 1, 0));
    Steps(1);
    // A second bad position after a step has run still must not add a warning, as the count below
    // covers the velocity, the force and both positions.
    rb.transform().SetPosition(Vec3(0, kNaN, 0));
    Steps(5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "non-finite"));
    EXPECT_TRUE(Vector3::IsFinite(rb.transform().Position()));
    EXPECT_NEAR(Vector3::Distance(rb.transform().Position(), rest), 0.0f, 0.01f);
    EXPECT_TRUE(Vector3::IsFinite(rb.Velocity()));

    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(kNaN, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, kNaN, 0), hit));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, kNaN, 0), 1.0f).empty());
    EXPECT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    // The invalid queries may add at most one warning between them.
    EXPECT_LE(log.Count(LogLevel::Warning), 2);
}

namespace {
// A cart: a box body on four wheel colliders.
struct Cart {
    Rigidbody* rb;
    std::vector<WheelCollider*> wheels;  // FL, FR, RL, RR
};
// The box spans 0.5 to 1.1 above the root, so with the root near the ground the wheels carry the
// cart and not the box. The centre of mass is set to 0.4, below the box's own middle at 0.8, which
// limits leaning in turns.
Cart MakeCart(Vec3 pos) {
    auto& root = GameObject::Create("Cart");
    root.transform().SetPosition(pos);
    auto& box = root.AddComponent<BoxCollider>();
    box.size = Vec3(1.8f, 0.6f, 4.0f);
    box.center = Vec3(0, 0.8f, 0);
    Cart cart;
    cart.rb = &root.AddComponent<Rigidbody>();
    cart.rb->mass = 1500;
    cart.rb->SetCenterOfMass(Vec3(0, 0.4f, 0));
    // The order fixes the indices that the tests use: 0 and 1 are at the front and steer, 2 and 3
    // are at the back and drive.
    const Vec3 at[4] = {
        {-0.8f, 0.5f, 1.4f}, {0.8f, 0.5f, 1.4f}, {-0.8f, 0.5f, -1.4f}, {0.8f, 0.5f, -1.4f}};
    for (const Vec3& p : at) {
        auto& w = GameObject::Create("Wheel", &root.transform());
        w.transform().SetLocalPosition(p);
        auto& wc = w.AddComponent<WheelCollider>();
        wc.radius = 0.35f;
        wc.suspensionDistance = 0.28f;
        cart.wheels.push_back(&wc);
    }
    return cart;
}
}  // namespace

TEST_F(PhysicsTest, WheelCollidersCarryABodyDriveAndSteer) {
    auto& ground = Ground();
    Cart cart = MakeCart(Vec3(0, 0, 0));
    Steps(100);
    for (auto* w : cart.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider.Get(), ground.GetComponent<BoxCollider>());
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        // At rest the weight is shared equally: 1500 * 9.81 / 4 = 3679 N a wheel. The tolerance of
        // 150 allows for a little remaining movement.
        EXPECT_NEAR(hit.force, 1500 * 9.81f / 4, 150.0f);
        Vec3 p;
        Quat q;
        w->GetWorldPose(p, q);
        // The wheel's centre stands one radius above the ground, so its pose must include the
        // travel of the suspension.
        EXPECT_NEAR(p.y, 0.35f, 1e-3f);
        EXPECT_NEAR(w->SuspensionCompression(), 0.5f, 0.05f);
    }
    EXPECT_LT(Vector3::Magnitude(cart.rb->Velocity()), 0.01f);

    // Each driven wheel pushes with about 900 / 0.35 = 2571 N, which is below its load. Together
    // they give some 3.4 m/s2, or nearly 7 m in two seconds, well past the 3 m asked for.
    for (int i = 2; i < 4; ++i) cart.wheels[i]->motorTorque = 900;
    Steps(100);
    EXPECT_GT(cart.rb->transform().Position().z, 3.0f);
    EXPECT_NEAR(cart.rb->transform().Position().x, 0.0f, 0.05f);
    const float v = Vector3::Dot(cart.rb->Velocity(), Vec3(0, 0, 1));
    // A front wheel has no motor, so it should simply roll, and its turning speed times the radius
    // should match the cart's speed within five percent.
    EXPECT_NEAR(cart.wheels[0]->AngularVelocity() * 0.35f, v, 0.05f * v);
    WheelHit hit;
    ASSERT_TRUE(cart.wheels[2]->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.4f);

    // A positive steer angle turns toward +x.
    for (int i = 0; i < 2; ++i) cart.wheels[i]->steerAngle = 20;
    Steps(100);
    EXPECT_GT(cart.rb->transform().Position().x, 2.0f);
    EXPECT_GT(cart.rb->transform().Forward().x, 0.3f);

    // Beyond the tyres' grip the driven wheels spin.
    for (int i = 2; i < 4; ++i) cart.wheels[i]->motorTorque = 20000;
    Steps(2);
    ASSERT_TRUE(cart.wheels[2]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.4f);
}

TEST_F(PhysicsTest, SameInputsGiveTheSameMotion) {
    // Everything is made afresh inside the lambda, Runtime included, so the second run can inherit
    // nothing from the first. The Runtime is declared first and so outlives the cart's pointers.
    auto run = [] {
        Runtime local;
        Log::SetConsole(false);
        auto& g = GameObject::Create("Ground");
        g.transform().SetPosition(Vec3(0, -0.5f, 0));
        g.AddComponent<BoxCollider>().size = Vec3(400, 1, 400);
        Cart cart = MakeCart(Vec3(0, 0.2f, 0));
        std::vector<Vec3> trail;
        for (int i = 0; i < 300; ++i) {
            // Inputs depend on the step number alone and are set before the step. Steering sweeps
            // up to 25 degrees either way, and the motors stop at step 200, so driving, turning
            // and coasting are all compared.
            cart.wheels[2]->motorTorque = cart.wheels[3]->motorTorque = i < 200 ? 800.0f : 0.0f;
            cart.wheels[0]->steerAngle = cart.wheels[1]->steerAngle = std::sin(i * 0.05f) * 25;
            local.FixedSteps(1);
            if (i % 50 == 0) trail.push_back(cart.rb->transform().Position());
        }
        trail.push_back(cart.rb->transform().Position());
        return trail;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compares with exact equality, no tolerance: a difference in the last bit of any sample is a
    // failure.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "sample " << i;
}

TEST_F(PhysicsTest, InterpolatedBodyShowsABlendBetweenStepsAndKeepsItsPhysicsPose) {
    struct Probe : Behaviour {
        Ref<Rigidbody> rb;
        std::vector<float> seen;  // transform z in LateUpdate
        void LateUpdate() override { seen.push_back(rb->transform().Position().z); }
    };
    auto& rb = DynamicBox("Ball", Vec3(0, 5, 0));
    rb.useGravity = false;
    rb.interpolation = Interpolation::Interpolate;
    auto& probe = rb.gameObject().AddComponent<Probe>();
    probe.rb = &rb;
    rb.SetVelocity(Vec3(0, 0, 10));
    // Each frame moves the shown position by 10 * 0.01 = 0.1 m, though the body itself moves 0.2 m
    // every second frame. Without blending the differences would alternate between 0 and 0.2.
    rt.Frames(10, 0.01f);  // two frames per step
    // Frames alternate between a step's pose and halfway to the next.
    ASSERT_EQ(probe.seen.size(), 10u);
    // Starts at the third frame, leaving the first two out of the comparison.
    for (size_t i = 2; i < probe.seen.size(); ++i)
        EXPECT_NEAR(probe.seen[i] - probe.seen[i - 1], 0.1f, 1e-3f);
    // Once Frames has returned, the transform and the body agree again, so the blended pose must
    // not be left behind as the real one.
    EXPECT_NEAR(rb.transform().Position().z, rb.Position().z, 1e-5f);
}

TEST_F(PhysicsTest, DestroyedObjectsLeaveTriggersAndWheelHitsCleanly) {
    auto& zone = StaticBox("Zone", Vec3(0, 1, 0), Vec3(6, 2, 6));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    auto& zoneLog = zone.AddComponent<ContactLog>();
    auto& deck = StaticBox("Deck", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Cart cart = MakeCart(Vec3(0, 0, 0));
    Steps(20);
    ASSERT_EQ(zoneLog.Count("TriggerEnter:Cart"), 1);
    WheelHit hit;
    ASSERT_TRUE(cart.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.Get(), deck.GetComponent<BoxCollider>());

    Destroy(deck);
    rt.Frames(1, 0.0f);          // the end of the frame frees it
    EXPECT_FALSE(hit.collider);  // the kept hit reads empty rather than dangling
    Steps(5);
    // After the deck is gone the wheel may report no hit, or a hit with a live collider, but never
    // a hit whose collider is empty.
    EXPECT_FALSE(cart.wheels[0]->GetGroundHit(hit) && hit.collider.Get() == nullptr);

    Destroy(cart.rb->gameObject());
    rt.Frames(1, 0.0f);
    // The cart was still in the zone, so its removal must itself raise the exit. The steps after
    // it check that the exit is not repeated.
    EXPECT_EQ(zoneLog.Count("TriggerExit:Cart"), 1);
    Steps(5);
    EXPECT_EQ(zoneLog.Count("TriggerExit:Cart"), 1);
    // The zone still exists at this point, so the count covers only objects with a Rigidbody.
    EXPECT_EQ(PhysicsWorld::Get().BodyCount(), 0);
}

// A body goes while its own trigger still touches something, and a collider made the same
// frame is built during that teardown: the trigger must not be read as moving with the gone
// body (the sanitizer build catches the read of the freed body).
TEST_F(PhysicsTest, ABodyWithATriggerGoesWhileACollidersWaitsToBeBuilt) {
    StaticBox("Zone", Vec3(0, 1, 0), Vec3(6, 2, 6)).GetComponent<BoxCollider>()->isTrigger = true;
    auto& carrier = GameObject::Create("Carrier");
    carrier.transform().SetPosition(Vec3(0, 1, 0));
    carrier.AddComponent<Rigidbody>().isKinematic = true;  // removed first when the object goes
    carrier.AddComponent<BoxCollider>().size = Vec3(1.0f);
    auto& sensor = carrier.AddComponent<BoxCollider>();
    sensor.size = Vec3(3.0f);
    sensor.isTrigger = true;
    Steps(3);
    // Overlaps the 3 m sensor, so once built it is a candidate for contact with the trigger that
    // is being removed. No step may be put between this line and the destroy, or it would be built
    // too early.
    StaticBox("Late", Vec3(0, 1, 0), Vec3(2.0f));  // waits for the next build
    Destroy(carrier);
    rt.Frames(1, 0.0f);
    Steps(3);
    EXPECT_EQ(PhysicsWorld::Get().BodyCount(), 0);
}
