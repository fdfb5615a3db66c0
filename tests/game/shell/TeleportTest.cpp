/*
 * Moves a tagged vehicle between destinations and checks position, speed, fade and log. Make wakes
 * a TeleportManager in one of two modes: ad-free, where a destination call jumps at once, or paid,
 * where it arms a flag and shows the panel, and TombolTeleport then carries out one armed jump.
 * The fixture places the vehicle and the destinations before the manager exists.
 */
#include "engine/core/Prefs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/shell/TeleportManager.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

namespace {
struct Teleport : ShellFixture {
    GameObject& Point(const char* name, Vec3 at, const char* tag = "Untagged") {
        auto& go = GameObject::Create(name);
        go.tag = tag;
        go.transform().SetPosition(at);
        return go;
    }
    // Built in place by a lambda called at once, as a reference member has to be bound when the
    // fixture is made.
    GameObject& vehicle = []() -> GameObject& {
        auto& v = GameObject::Create("Van(Clone)");
        v.tag = "Player";
        v.AddComponent<BoxCollider>();
        v.AddComponent<Rigidbody>().mass = 1000;
        return v;
    }();
    GameObject& crane1 = Point("Crane_0", {100, 0, 0}, "Teleport");
    GameObject& crane2 = Point("Crane_1", {-100, 0, 0}, "Teleport");  // as near as the first
    GameObject& garage = Point("Garage", {10, 0, 500});
    GameObject& track = Point("TestTrack", {-300, 0, 20});
    TeleportManager& Make(bool adFree) {
        Prefs::SetString("GameType", "Offline");
        auto& go = GameObject::Create("TeleportManager");
        // Off until the fields are set, so the manager wakes with its destinations, panel and fade
        // image in place.
        go.SetActive(false);
        auto& t = go.AddComponent<TeleportManager>();
        t.setupAds = adFree;
        t.Garage = &garage;
        t.TestTrack = &track;
        t.imageFade = &GameObject::Create("Fade").AddComponent<Image>();
        // Starts clear, so an alpha above 0 later shows that a jump began a fade.
        t.imageFade->color = {0, 0, 0, 0};
        t.ReadyTeleportPannel = &GameObject::Create("ReadyTeleportPannel");
        t.ReadyTeleportPannel->SetActive(false);
        go.SetActive(true);
        return t;
    }
    Vec3 At() const { return vehicle.transform().Position(); }
};
}  // namespace

TEST_F(Teleport, AdFreeJumpsAtOnceStopsTheVehicleAndFadesFromOpaque) {
    auto& t = Make(true);
    garage.transform().SetEulerAngles({0, 90, 0});
    vehicle.GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    LogCapture log;
    t.TombolTeleportGarage();  // no vehicle handed over: found by its tag
    EXPECT_EQ(t.Player.Get(), &vehicle);
    EXPECT_EQ(At(), garage.transform().Position());
    EXPECT_NEAR(vehicle.transform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(vehicle.GetComponent<Rigidbody>()->Velocity(), Vec3(0.0f));
    EXPECT_EQ(t.imageFade->color.a, 1.0f);
    EXPECT_FALSE(t.ReadyTeleportPannel->ActiveSelf());
    // The fade loses 0.3 a second: 0.7 is left after 1 s, and it is over after 3.33 s, inside the
    // 3.4 s run here.
    Frames(1.0f);
    EXPECT_NEAR(t.imageFade->color.a, 0.7f, 0.02f);
    Frames(2.4f);
    EXPECT_LE(t.imageFade->color.a, 0.0f);
    EXPECT_FALSE(log.Contains("Garage"));  // the name is logged by the confirmation only

    // The vehicle is now at the garage's x of 10, so Crane_0 is 90 away along x and Crane_1 is 110
    // away.
    t.TombolTeleportCrane();  // two rescue points at the same distance: the first one
    EXPECT_EQ(At(), crane1.transform().Position());
    EXPECT_EQ(t.closestPosition.Get(), &crane1);
}

TEST_F(Teleport, PaidRequestsWaitArmedAndTheConfirmationTakesThemInOrder) {
    auto& t = Make(false);
    const Vec3 start = At();
    LogCapture log;
    t.TombolTeleport();  // nothing armed: nothing happens
    EXPECT_EQ(At(), start);
    // The test track is armed first, yet the garage is served first: the order is fixed by the
    // manager, not by the requests.
    t.TombolTeleportTestTrack();
    t.TombolTeleportGarage();
    EXPECT_TRUE(t.ReadyTeleportPannel->ActiveSelf());
    EXPECT_TRUE(t.teleportGarage && t.teleportTestTrack);
    EXPECT_EQ(At(), start);  // nothing moves before the confirmation

    t.TombolTeleport();
    EXPECT_EQ(At(), garage.transform().Position());
    EXPECT_TRUE(log.Contains("Garage"));
    EXPECT_FALSE(t.teleportGarage);
    EXPECT_TRUE(t.teleportTestTrack);
    t.TombolTeleport();
    EXPECT_EQ(At(), track.transform().Position());
    EXPECT_TRUE(log.Contains("TestTrack"));
    // Both flags are used up, so a third confirmation does nothing.
    t.TombolTeleport();
    EXPECT_EQ(At(), track.transform().Position());
}

TEST_F(Teleport, NoVehicleOrNoDestinationLogsAndMovesNothing) {
    auto& t = Make(true);
    vehicle.tag = "Untagged";
    LogCapture log;
    t.TombolTeleportGarage();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    vehicle.tag = "Player";
    const Vec3 start = At();
    // Make assigns no such destination. Warnings add up in the same log, so this second case
    // brings the count to 2.
    t.TombolTeleportPOI();  // not authored
    EXPECT_EQ(At(), start);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(t.imageFade->color.a, 0.0f);
}
