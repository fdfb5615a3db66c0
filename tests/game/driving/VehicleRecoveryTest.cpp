// An overturned vehicle offered a way back onto its wheels: only when it has lain still
// for the wait, by button or Backspace.
#include <cmath>

#include "DrivingFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/ui/InputField.h"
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

}  // namespace
}  // namespace kemudi::test
