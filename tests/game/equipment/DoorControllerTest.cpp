#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/equipment/DoorController.h"
#include "game/equipment/VehicleDoors.h"
#include "game/settings/SoundManager.h"
#include "tests/game/equipment/TestInput.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

float AngleBetween(const Quat& a, const Quat& b) { return Quaternion::Angle(a, b); }

struct Doors : ::testing::Test {
    Runtime rt;
    test::TestInput& input = rt.Get<test::TestInput>();
    GameObject* vehicle = nullptr;
    VehicleDoors* doors = nullptr;
    DoorController* controller = nullptr;
    SoundManager* sound = nullptr;
    // Doors hang at a slight authored angle so that "closed" is not the identity.
    Quat closed = Quaternion::Euler(0, 10, 0);

    Doors() { Log::SetConsole(false); }

    void Build(bool withDoors) {
        auto& soundGo = GameObject::Create("SoundManager");
        soundGo.AddComponent<AudioSource>().playOnAwake = false;
        sound = &soundGo.AddComponent<SoundManager>();
        // A long click, so every click of a test is still sounding when it counts voices.
        sound->clickClip = AudioClip::Create("click", std::vector<float>(20000, 0.5f), 1, 1000);

        vehicle = &GameObject::Create("Bus(Clone)");
        vehicle->tag = "Player";
        if (withDoors) {
            doors = &vehicle->AddComponent<VehicleDoors>();
            for (const char* name :
                 {"Pintu_Kiri", "Pintu_Kanan", "Pintu_Mesin", "Pintu_Bagasi", "Leaf1", "Leaf2"}) {
                auto& d = GameObject::Create(name, &vehicle->transform());
                d.transform().SetLocalRotation(closed);
            }
            doors->Generate();
            doors->PintuDouble1 = vehicle->transform().Find("Leaf1")->gameObject();
            doors->PintuDouble2 = vehicle->transform().Find("Leaf2")->gameObject();
        }
        auto& panel = GameObject::Create("PanelKontrol");
        controller = &panel.AddComponent<DoorController>();
        rt.Frame(kDt);
    }
    Quat Local(const Ref<GameObject>& door) const { return door->transform().LocalRotation(); }
    int Voices() { return rt.Get<AudioService>().Engine().PlayingVoiceCount(); }
};

using Handler = void (DoorController::*)();
using Target = Quat DoorController::*;
using Door = Ref<GameObject> VehicleDoors::*;

struct GroupCase {
    const char* name;
    Handler press;
    std::vector<Door> doors;
    std::vector<Target> targets;
    std::vector<float> degrees;
    Vec3 axis;
};

}  // namespace

// One press turns the target of every door of a group once, composed in the door's own
// frame; a second press turns it back; each press clicks.
TEST_F(Doors, EachButtonTurnsItsGroupsTargetsOutAndBack) {
    Build(true);
    const std::vector<GroupCase> cases = {
        {"left",
         &DoorController::BukaPintuKiri,
         {&VehicleDoors::PintuKiri, &VehicleDoors::PintuDouble1, &VehicleDoors::PintuDouble2},
         {&DoorController::Rotasi_Pintu_Kiri, &DoorController::Rotasi_Pintu_Double1,
          &DoorController::Rotasi_Pintu_Double2},
         {75.0f, -75.0f, 165.0f},
         Vec::Up},
        {"right",
         &DoorController::BukaPintuKanan,
         {&VehicleDoors::PintuKanan},
         {&DoorController::Rotasi_Pintu_Kanan},
         {-75.0f},
         Vec::Up},
        {"engine cover",
         &DoorController::BukaPintuAtas,
         {&VehicleDoors::PintuAtas},
         {&DoorController::Rotasi_Pintu_Atas},
         {-75.0f},
         Vec::Left},
        {"luggage door",
         &DoorController::BukaPintuBawah,
         {&VehicleDoors::PintuBawah},
         {&DoorController::Rotasi_Pintu_Bawah},
         {60.0f},
         Vec::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (Target t : c.targets) EXPECT_LT(AngleBetween(controller->*t, closed), 0.01f);

        const int voices = Voices();
        (controller->*c.press)();
        EXPECT_EQ(Voices(), voices + 1);
        rt.Frame(kDt);
        for (size_t i = 0; i < c.targets.size(); ++i) {
            const Quat want = closed * Quaternion::AngleAxis(c.degrees[i], c.axis);
            EXPECT_LT(AngleBetween(controller->*c.targets[i], want), 0.01f);
            // The door itself only starts on its way: 2 x frame time of the gap.
            const float moved = AngleBetween(Local(doors->*c.doors[i]), closed);
            EXPECT_GT(moved, 0.5f);
            EXPECT_LT(moved, std::abs(c.degrees[i]) * 0.05f);
        }
        rt.Frame(kDt);  // the state does not turn the target again while it holds
        for (size_t i = 0; i < c.targets.size(); ++i)
            EXPECT_LT(AngleBetween(controller->*c.targets[i],
                                   closed * Quaternion::AngleAxis(c.degrees[i], c.axis)),
                      0.01f);

        (controller->*c.press)();
        rt.Frame(kDt);
        for (Target t : c.targets) EXPECT_LT(AngleBetween(controller->*t, closed), 0.01f);
        rt.Frames(600, kDt);
        for (Door d : c.doors) EXPECT_LT(AngleBetween(Local(doors->*d), closed), 0.01f);
    }
}

TEST_F(Doors, TheLeftDoorOpensAllThreeLeavesTogetherAndApproachesWithoutSnapping) {
    Build(true);
    controller->BukaPintuKiri();
    float last = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        rt.Frame(kDt);
        const float now = AngleBetween(Local(doors->PintuKiri), closed);
        EXPECT_GT(now, last);  // every frame closes part of the gap, never all of it
        EXPECT_LT(now, 75.0f);
        last = now;
    }
    // About a third of the remaining angle per 0.2 s: after 1 s roughly 87 % is covered.
    EXPECT_NEAR(last, 75.0f * (1.0f - std::pow(1.0f - 2.0f * kDt, 60.0f)), 2.0f);
    rt.Frames(600, kDt);
    const Vec3 single = doors->PintuKiri->transform().LocalEulerAngles();
    const Vec3 leaf1 = doors->PintuDouble1->transform().LocalEulerAngles();
    const Vec3 leaf2 = doors->PintuDouble2->transform().LocalEulerAngles();
    EXPECT_NEAR(single.y, 10.0f + 75.0f, 0.05f);
    EXPECT_NEAR(leaf1.y, 360.0f + 10.0f - 75.0f, 0.05f);
    EXPECT_NEAR(leaf2.y, 10.0f + 165.0f, 0.05f);
    // The other doors stayed shut.
    EXPECT_LT(AngleBetween(Local(doors->PintuKanan), closed), 0.01f);
    EXPECT_TRUE(controller->kanan);
    EXPECT_FALSE(controller->kiri);
}

TEST_F(Doors, ASecondPressWhileOpeningSwingsBackFromWhereTheDoorIs) {
    Build(true);
    controller->BukaPintuKanan();
    rt.Frames(20, kDt);
    const float reached = AngleBetween(Local(doors->PintuKanan), closed);
    ASSERT_GT(reached, 10.0f);
    ASSERT_LT(reached, 60.0f);
    controller->BukaPintuKanan();
    rt.Frame(kDt);
    const float after = AngleBetween(Local(doors->PintuKanan), closed);
    EXPECT_LT(after, reached);
    EXPECT_GT(after, reached * 0.9f);  // no jump to the open pose and back
    EXPECT_TRUE(controller->kanan);
}

// Keys 1, 2 and 3 flip the left, right and engine-cover requests, each with a click;
// the luggage door has no key.
TEST_F(Doors, DigitKeysFlipTheirDoorsRequestWithAClick) {
    Build(true);
    struct KeyCase {
        const char* key;
        bool DoorController::*request;
    };
    const KeyCase cases[] = {{"1", &DoorController::rotateKiri},
                             {"2", &DoorController::rotateKanan},
                             {"3", &DoorController::rotateAtas},
                             {"4", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const int voices = Voices();
        input.Next([&](InputState& in) { in.KeyDown(c.key); });
        rt.Frame(kDt);
        input.Next([&](InputState& in) { in.KeyUp(c.key); });
        rt.Frame(kDt);  // held keys do not repeat
        if (c.request) {
            EXPECT_TRUE(controller->*c.request);
            EXPECT_EQ(Voices(), voices + 1);
        } else {
            EXPECT_EQ(Voices(), voices);
        }
    }
    EXPECT_FALSE(controller->rotateBawah);
    EXPECT_FALSE(controller->atas);  // the engine cover's state followed its key
}

TEST_F(Doors, WithoutVehicleDoorsTheButtonsStillFlipAndClickButNothingMoves) {
    Build(false);
    const int voices = Voices();
    controller->BukaPintuKiri();
    controller->BukaPintuBawah();
    rt.Frames(10, kDt);
    EXPECT_TRUE(controller->rotateKiri);
    EXPECT_TRUE(controller->rotateBawah);
    EXPECT_TRUE(controller->kiri);  // the state never follows: there are no doors
    EXPECT_TRUE(controller->bawah);
    EXPECT_EQ(Voices(), voices + 2);
}

TEST_F(Doors, SetupTakesTheNamedDoorsAndFallsBackToTheDummy) {
    auto& vehicle = GameObject::Create("Van");
    auto& dummy = GameObject::Create("Dummy");
    auto& left = GameObject::Create("Pintu_Kiri", &vehicle.transform());
    auto& d = vehicle.AddComponent<VehicleDoors>();
    d.Generate();
    EXPECT_EQ(d.PintuKiri.Get(), &left);
    EXPECT_EQ(d.PintuKanan.Get(), &dummy);
    EXPECT_EQ(d.PintuAtas.Get(), &dummy);
    EXPECT_EQ(d.PintuBawah.Get(), &dummy);
    EXPECT_FALSE(d.PintuDouble1);  // the leaves of a double door are set by hand

    // A second vehicle in the same scene (another player's, instantiated later) takes its
    // own door, not the first one found in the scene.
    auto& other = GameObject::Create("Bus");
    auto& body = GameObject::Create("Body", &other.transform());
    auto& otherLeft = GameObject::Create("Pintu_Kiri", &body.transform());
    auto& od = other.AddComponent<VehicleDoors>();
    od.Generate();
    EXPECT_EQ(od.PintuKiri.Get(), &otherLeft);
    EXPECT_EQ(od.PintuKanan.Get(), &dummy);
}
