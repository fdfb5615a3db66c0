// An overturned vehicle offered a way back onto its wheels: only when it has lain still
// for the wait, by button or Backspace.
#include <cmath>

#include "DrivingFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/ui/InputField.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "game/cameras/CameraController.h"
#include "game/driving/VehicleCrash.h"
#include "game/driving/VehicleRecovery.h"
#include "tests/game/equipment/TestInput.h"

namespace kemudi::test {
namespace {

constexpr float kDt = 0.02f;

class RecoveryTest : public DrivingTest {
protected:
    RecoveryTest() { Prefs::SetString("GameType", "Offline"); }
    // A van at rest on flat ground, turned by `roll` degrees about its length.
    GameObject& Van(float roll, float yaw = 30.0f) {
        auto& van = VanOnGround();
        van.transform().SetPositionAndRotation({5, roll > 45 ? 1.2f : 0.0f, 8},
                                               Quaternion::Euler(0, yaw, roll));
        return van;
    }
    VehicleRecovery& Panel() {
        auto& panel = GameObject::Create("PanelKontrol");
        auto& r = panel.AddComponent<VehicleRecovery>();
        r.tombolBalik = GameObject::Create("TombolBalik", &panel.transform());
        r.tombolBalik->SetActive(false);
        return r;
    }
    void Seconds(float s) {
        for (int i = 0; i < int(std::lround(s / kDt)); ++i) rt().Frame(kDt);
    }
};

TEST_F(RecoveryTest, OnItsSideAndStillTheButtonComesAndStandsItUpright) {
    auto& van = Van(90.0f);
    auto& r = Panel();
    Seconds(1.0f);  // settles on its side
    ASSERT_TRUE(r.player == &van);
    EXPECT_FALSE(r.tombolBalik->ActiveSelf());
    r.TombolBalik();  // not offered yet: nothing happens
    EXPECT_LT(van.transform().Up().y, 0.5f);
    Seconds(3.0f);
    EXPECT_TRUE(r.tombolBalik->ActiveSelf());

    r.TombolBalik();
    EXPECT_FALSE(r.tombolBalik->ActiveSelf());
    EXPECT_NEAR(van.transform().Up().y, 1.0f, 1e-4f);
    EXPECT_NEAR(van.transform().EulerAngles().y, 30.0f, 0.5f);  // heading kept
    EXPECT_NEAR(van.transform().Position().x, 5.0f, 1.5f);      // where it lay
    // It lands on its wheels and stays there, at rest.
    Seconds(3.0f);
    EXPECT_GT(van.transform().Up().y, 0.99f);
    EXPECT_LT(glm::length(van.GetComponent<Rigidbody>()->Velocity()), 0.2f);
    EXPECT_GT(van.transform().Position().y, -0.2f);
    EXPECT_FALSE(r.tombolBalik->ActiveSelf());
}

TEST_F(RecoveryTest, BackspaceWorksOnlyWhileOfferedAndARoofLandingToo) {
    auto& van = Van(180.0f, -100.0f);
    auto& r = Panel();
    auto& input = rt().Get<TestInput>();
    Seconds(1.0f);
    input.Next([](InputState& in) { in.KeyDown("Backspace"); });
    rt().Frame(kDt);
    input.Next([](InputState& in) { in.KeyUp("Backspace"); });
    EXPECT_LT(van.transform().Up().y, -0.9f);  // too early
    Seconds(3.0f);
    ASSERT_TRUE(r.Offered());
    // Deleting a character of the chat line is not a request.
    auto& chat = GameObject::Create("TextSend").AddComponent<InputField>();
    chat.ActivateInputField();
    ASSERT_TRUE(chat.IsFocused());
    input.Next([](InputState& in) { in.KeyDown("Backspace"); });
    rt().Frame(kDt);
    input.Next([](InputState& in) { in.KeyUp("Backspace"); });
    rt().Frame(kDt);
    EXPECT_LT(van.transform().Up().y, -0.9f);
    chat.DeactivateInputField();
    input.Next([](InputState& in) { in.KeyDown("Backspace"); });
    rt().Frame(kDt);
    EXPECT_NEAR(van.transform().Up().y, 1.0f, 1e-4f);
    EXPECT_NEAR(van.transform().EulerAngles().y, 260.0f, 0.5f);
}

TEST_F(RecoveryTest, UprightOrSlidingVehiclesAreNotOffered) {
    {
        auto& r = Panel();
        Van(0.0f);
        Seconds(5.0f);
        EXPECT_FALSE(r.Offered());
    }
    {
        Fresh();
        Prefs::SetString("GameType", "Offline");
        auto& van = Van(90.0f);
        auto& r = Panel();
        Seconds(1.0f);
        // Still sliding: the wait starts again.
        for (int i = 0; i < 200; ++i) {
            van.GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
            rt().Frame(kDt);
        }
        EXPECT_FALSE(r.Offered());
    }
}

// A bus taken round at full lock and speed goes over; once it lies still the button is
// there and stands it on its wheels.
TEST_F(RecoveryTest, ABusRolledInAHardTurnIsOfferedAndStoodUp) {
    auto& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {800, 1, 800};
    auto& bus = GameObject::Create("Bus");
    bus.tag = "Player";
    auto& kit = BuildVehicle(bus, VehicleSetup::Bus());
    auto& r = Panel();
    Seconds(0.4f);
    bus.GetComponent<Rigidbody>()->SetVelocity({0, 0, 70 / 3.6f});
    for (int i = 0; i < 150; ++i) {
        kit.SetInputs(1, 0.3f, 0, 0);
        rt().Frame(kDt);
    }
    EXPECT_LT(bus.transform().Up().y, 0.3f);  // over
    for (int i = 0; i < 500 && !r.Offered(); ++i) {
        kit.SetInputs(0, 0, 0, 0);
        rt().Frame(kDt);
    }
    ASSERT_TRUE(r.Offered());
    EXPECT_TRUE(r.tombolBalik->ActiveSelf());
    r.TombolBalik();
    Seconds(2.0f);
    EXPECT_GT(bus.transform().Up().y, 0.99f);
}

// Nose into a corner, the driver tries forward and back: the wheels turn, it stays put.
// After the wait it is offered the same button, which takes it to the nearest rescue point.
TEST_F(RecoveryTest, AVanWedgedInACornerIsTowedOut) {
    auto& van = VanOnGround();
    auto& kit = *van.GetComponent<VehicleController>();
    van.transform().SetPosition({0, 0, 0});
    // A wall ahead and one at each side, close round the body.
    auto wall = [](const char* name, Vec3 at, Vec3 size) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        go.AddComponent<BoxCollider>().size = size;
    };
    wall("Ahead", {0, 1.5f, 2.6f}, {6, 3, 0.2f});
    wall("Left", {-1.05f, 1.5f, 0}, {0.2f, 3, 6});
    wall("Right", {1.05f, 1.5f, 0}, {0.2f, 3, 6});
    wall("Behind", {0, 1.5f, -2.6f}, {6, 3, 0.2f});
    auto& rescue = GameObject::Create("Crane_0");
    rescue.tag = "Teleport";
    rescue.transform().SetPosition({40, 0, 10});
    auto& r = Panel();
    Seconds(0.5f);
    // Pushing for less than the wait, with a pause to think: not yet.
    for (int i = 0; i < 100; ++i) {
        kit.SetInputs(0, 1, 0, 0);
        rt().Frame(kDt);
    }
    EXPECT_FALSE(r.Offered());
    for (int i = 0; i < 150; ++i) {
        kit.SetInputs(0, -1, 0, 0);
        rt().Frame(kDt);
    }
    ASSERT_TRUE(r.Offered());
    EXPECT_TRUE(r.tombolBalik->ActiveSelf());
    r.TombolBalik();
    EXPECT_NEAR(van.transform().Position().x, 40.0f, 0.1f);
    EXPECT_FALSE(r.Offered());
    Seconds(1.0f);
    EXPECT_FALSE(r.Offered());
}

// Hands on the brake or a parked van against a wall is not stuck.
TEST_F(RecoveryTest, ParkedOrBrakingAgainstAWallIsNotWedged) {
    for (const float brake : {1.0f, 0.0f}) {
        Fresh();
        Prefs::SetString("GameType", "Offline");
        auto& van = VanOnGround();
        auto& kit = *van.GetComponent<VehicleController>();
        auto& go = GameObject::Create("Wall");
        go.transform().SetPosition({0, 1.5f, 2.6f});
        go.AddComponent<BoxCollider>().size = {6, 3, 0.2f};
        auto& r = Panel();
        for (int i = 0; i < 400; ++i) {
            kit.SetInputs(0, brake > 0 ? 1.0f : 0.0f, brake, 0);
            rt().Frame(kDt);
        }
        EXPECT_FALSE(r.Offered());
    }
}

// A crash sounds, the harder the louder, and shakes the camera that follows the vehicle;
// a knock at walking pace does neither.
TEST_F(RecoveryTest, ACrashSoundsAndJoltsTheFollowingCamera) {
    struct Case {
        float speed;
        bool crash;
    };
    for (const Case c : {Case{2.0f, false}, Case{25.0f, true}}) {
        SCOPED_TRACE(c.speed);
        Fresh();
        auto& van = VanOnGround();
        auto& source = van.AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip = AudioClip::Create("crash", std::vector<float>(4800, 0.1f), 1, 48000);
        auto& crash = van.AddComponent<VehicleCrash>();
        crash.crashSound = &source;
        auto& rigObject = GameObject::Create("Camera");
        auto& camObject = GameObject::Create("MainCamera", &rigObject.transform());
        camObject.AddComponent<Camera>();
        auto& rig = rigObject.AddComponent<CameraController>();
        rig.Player = &van;
        auto& go = GameObject::Create("Wall");
        go.transform().SetPosition({0, 1.5f, c.crash ? 10.0f : 3.2f});  // the knock: 0.5 m off
        go.AddComponent<BoxCollider>().size = {6, 3, 0.4f};
        Seconds(0.3f);
        van.GetComponent<Rigidbody>()->SetVelocity({0, 0, c.speed});
        float jolt = 0;
        for (int i = 0; i < 200 && crash.crashes == 0; ++i) {
            rt().Frame(kDt);
            jolt = std::max(jolt, rig.jolt);
        }
        EXPECT_EQ(crash.crashes > 0, c.crash);
        EXPECT_EQ(source.IsPlaying(), c.crash);
        EXPECT_EQ(rig.jolt > 0.5f, c.crash);
        if (c.crash) {
            EXPECT_GT(crash.lastImpact, 15.0f);
            EXPECT_GT(source.volume, 0.8f);
        }
    }
}

}  // namespace
}  // namespace kemudi::test
