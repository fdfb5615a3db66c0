// Stance: stored camber, travel and offset applied to the wheels from their base
// positions, captured once by the garage panel; online the owner's values go to the
// other players' copies, whatever those devices store themselves.
#include "engine/ui/Slider.h"
#include "game/driving/SuspensionManager.h"
#include "game/driving/VehicleSuspension.h"
#include "net/views/NetworkView.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

// Registers a small car with known wheel and lamp positions, so each expected stance can be worked
// out by hand. Every car has vehicle id 3, which is why the stored keys in these tests end in 3.
class Suspension : public OnlineTest {
protected:
    Suspension() {
        // Runs for each instantiation, locally or for another player's copy, so every car has its
        // own wheels and starts from the same authored positions.
        rt.templateFactories["StanceCar"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            const char* names[] = {"WheelFL_Colliders", "WheelFR_Colliders", "WheelRL_Colliders",
                                   "WheelRR_Colliders"};
            // Same order as the names above: left wheels have negative x and front wheels positive
            // z. The signs matter, because offset and camber are mirrored between the sides.
            const Vec3 at[] = {
                {-0.8f, 0.4f, 1.5f}, {0.8f, 0.4f, 1.5f}, {-0.8f, 0.4f, -1.5f}, {0.8f, 0.4f, -1.5f}};
            for (int i = 0; i < 4; ++i)
                GameObject::Create(names[i], &root.transform()).transform().SetLocalPosition(at[i]);
            auto& lampsFront = GameObject::Create("LampuDepan", &root.transform());
            lampsFront.transform().SetLocalPosition({0, 0.5f, 2});
            auto& lampsRear = GameObject::Create("LampuBelakang", &root.transform());
            lampsRear.transform().SetLocalPosition({0, 0.6f, -2});
            auto& s = root.AddComponent<VehicleSuspension>();
            s.VehicleID = 3;
            // Must come after the four wheel objects exist: nothing else here fills in the wheel
            // references the tests read. The lamps are assigned by hand below.
            s.Generate();
            s.LampFront = &lampsFront;
            s.LampRear = &lampsRear;
        };
    }
    // Takes a pointer to member, so one helper can read whichever wheel is asked for. The position
    // is local to the car, so where the car stands does not matter.
    static Vec3 At(VehicleSuspension& s, Ref<GameObject> VehicleSuspension::*wheel) {
        return (s.*wheel)->transform().LocalPosition();
    }
    // Euler angles are read back within 0 to 360, so a roll of -3 degrees shows as 357.
    static float Roll(VehicleSuspension& s, Ref<GameObject> VehicleSuspension::*wheel) {
        return (s.*wheel)->transform().LocalEulerAngles().z;
    }
};

TEST_F(Suspension, StoredValuesMoveTheWheelsFromTheirBase) {
    // Never opened in the garage: the authored stance.
    VehicleSuspension& plain = Instantiate("StanceCar")->Get<VehicleSuspension>();
    EXPECT_NEAR(At(plain, &VehicleSuspension::WheelFL).x, -0.8f, 1e-6f);

    // Marks the base positions as captured for this vehicle. The car above was made without this
    // key and kept its authored stance.
    Prefs::SetInt("WheelSetting3", 3);
    for (const char* w : {"WheelFL", "WheelRL"}) Prefs::SetFloat(std::string(w) + "_X3", -0.8f);
    for (const char* w : {"WheelFR", "WheelRR"}) Prefs::SetFloat(std::string(w) + "_X3", 0.8f);
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        Prefs::SetFloat(std::string(w) + "_Y3", 0.4f);
    // Offset pushes wheels outward: the left goes from -0.8 to -0.9, the right from 0.8 to 0.9.
    Prefs::SetFloat("OffsetFront3", 0.1f);
    // Travel is subtracted from height: the front wheels go from 0.4 to 0.35 and the front lamps
    // from 0.5 to 0.45. The rear value of 0.02 gives 0.38 and 0.58.
    Prefs::SetFloat("TravelFront3", 0.05f);
    Prefs::SetFloat("CamberFront3", 3.0f);
    Prefs::SetFloat("TravelRear3", 0.02f);
    // Everything has to be stored before this point, since the stance is read while the car is
    // created and no frame runs before the checks.
    VehicleSuspension& s = Instantiate("StanceCar")->Get<VehicleSuspension>();
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelFL).x, -0.9f, 1e-5f);
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelFR).x, 0.9f, 1e-5f);
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelFL).y, 0.35f, 1e-5f);
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelRR).y, 0.38f, 1e-5f);
    // Only x and y have a stored base; z keeps the template's value.
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelFR).z, 1.5f, 1e-6f);
    // A camber of 3 rolls the left wheel by -3 and the right by +3, so the two lean symmetrically.
    EXPECT_NEAR(Roll(s, &VehicleSuspension::WheelFL), 357.0f, 1e-3f);
    EXPECT_NEAR(Roll(s, &VehicleSuspension::WheelFR), 3.0f, 1e-3f);
    EXPECT_NEAR(s.LampFront->transform().LocalPosition().y, 0.45f, 1e-5f);
    EXPECT_NEAR(s.LampRear->transform().LocalPosition().y, 0.58f, 1e-5f);
}

TEST_F(Suspension, TheGaragePanelCapturesTheBaseOnceAndStoresEveryChange) {
    Prefs::SetInt("VehicleID", 3);
    GameObject* car = Instantiate("StanceCar");
    auto& panel = GameObject::Create("Suspension");
    // Inactive until the car and all six sliders are assigned, because the panel uses them when it
    // wakes.
    panel.SetActive(false);
    auto& m = panel.AddComponent<SuspensionManager>();
    m.Player = car;
    Ref<Slider>* sliders[] = {&m.camberFrontSlider, &m.camberRearSlider,  &m.travelFrontSlider,
                              &m.travelRearSlider,  &m.offsetFrontSlider, &m.offsetRearSlider};
    for (auto* s : sliders) {
        auto& sl = GameObject::Create("Slider").AddComponent<Slider>();
        // The range has to contain the values set below, negative ones included, or the slider
        // would clamp them.
        sl.minValue = -10;
        sl.maxValue = 10;
        *s = &sl;
    }
    panel.SetActive(true);
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("WheelSetting3"), 3);
    EXPECT_NEAR(Prefs::GetFloat("WheelFR_X3"), 0.8f, 1e-6f);
    // Each change is stored and applied to the car at once; no frame runs between setting the
    // sliders and the checks.
    m.offsetFrontSlider->SetValue(0.1f);
    m.camberRearSlider->SetValue(2.0f);
    EXPECT_NEAR(Prefs::GetFloat("OffsetFront3"), 0.1f, 1e-6f);
    EXPECT_NEAR(Prefs::GetFloat("CamberRear3"), 2.0f, 1e-6f);
    auto& s = car->Get<VehicleSuspension>();
    EXPECT_NEAR(At(s, &VehicleSuspension::WheelFL).x, -0.9f, 1e-5f);
    EXPECT_NEAR(Roll(s, &VehicleSuspension::WheelRR), 2.0f, 1e-4f);
    // Reopened later, the base stays what was captured first.
    panel.SetActive(false);
    // The left front wheel now stands at -0.9. Capturing again would store that as the base, and
    // every reopening would push the wheel out by another 0.1.
    panel.SetActive(true);
    EXPECT_NEAR(Prefs::GetFloat("WheelFL_X3"), -0.8f, 1e-6f);
}

TEST_F(Suspension, OnlineTheOwnersValuesReachTheOtherCopies) {
    Prefs::SetString("GameType", "Online");
    Prefs::SetInt("WheelSetting3", 3);
    Prefs::SetFloat("TravelFront3", 0.05f);  // ignored: another player's copy takes the owner's
    LoadScene("Play", [](Scene&) {});
    Device& other = JoinRoomOne();
    GameObject* own = &OwnCopy("StanceCar", 2);
    const auto view = own->Get<net::NetworkView>().viewID;
    EXPECT_TRUE(other.Saw("rpc " + std::to_string(view) +
                          " SetSuspension(0f, 0f, 0.05f, 0f, 0f, 0f) from 2"))
        << (other.events.empty() ? "" : other.events.back());

    const auto id = other.client.AllocateViewId();
    other.client.SendInstantiate(id, "StanceCar", {}, {});
    other.client.SendRpc(id, "SetSuspension", net::RpcTarget::OthersBuffered,
                         {net::Value(0.0f), net::Value(0.0f), net::Value(0.1f), net::Value(0.0f),
                          net::Value(0.0f), net::Value(0.0f)});
    Frames(2);
    auto& copy = Net().Find(id)->gameObject().Get<VehicleSuspension>();
    // The base came from this device's store for the same id (0 here: never captured).
    EXPECT_NEAR(At(copy, &VehicleSuspension::WheelFL).y, -0.1f, 1e-5f);
    EXPECT_NEAR(copy.stance.TravelFront, 0.1f, 1e-6f);
    // Received again (a rejoin replays the buffer), the lamps sit as low as once, not twice.
    ASSERT_TRUE(copy.LampFront);
    const float once = copy.LampFront->transform().LocalPosition().y;
    for (int i = 0; i < 2; ++i) copy.SetSuspension(0, 0, 0.1f, 0, 0, 0);
    EXPECT_NEAR(copy.LampFront->transform().LocalPosition().y, once, 1e-6f);
    EXPECT_NEAR(once, 0.5f - 0.1f, 1e-5f);
}

}  // namespace
}  // namespace kemudi::test
