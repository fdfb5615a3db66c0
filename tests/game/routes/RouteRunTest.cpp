#include "game/routes/RouteRun.h"

#include <gtest/gtest.h>

namespace kemudi {
namespace {

constexpr float kDt = 0.02f;

// Three stops 100 m apart up a straight road heading north.
Route Line(int fare = 4000) {
    Route r;
    r.number = 7;
    r.name = "Uji";
    r.vehicles = {0};
    r.fare = fare;
    for (int i = 0; i < 3; ++i) {
        RouteStop s;
        s.name = "Halte " + std::to_string(i);
        s.position = {0, 0, 100.0f * i};
        s.yaw = 0;
        s.due = 60.0f * i;
        r.stops.push_back(s);
    }
    return r;
}

// A seed whose first stop has at least `want` people waiting (the draw is fixed per seed).
std::uint64_t SeedWithWaiting(const Route& r, int want) {
    for (std::uint64_t s = 1;; ++s)
        if (Routes::Waiting(s, 12.0f, r, 0) >= want) return s;
}

struct Driver {
    RouteRun& run;
    double now = 0;
    void Step(const RouteSense& s, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            run.Step(s, kDt, now);
            now += kDt;
        }
    }
    // Standing in a stop's zone for a while, door open or not. Stand and Drive change
    // speed at once, which is no knock.
    void Stand(int stop, bool door, float seconds) {
        run.Teleported();
        RouteSense s;
        s.position = run.route().stops[stop].position;
        s.doorOpen = door;
        Step(s, static_cast<int>(std::lround(seconds / kDt)));
    }
    // Driving from one point to another at a steady speed, door closed.
    void Drive(float fromZ, float toZ, float speed) {
        run.Teleported();
        RouteSense s;
        s.velocity = {0, 0, speed};
        for (float z = fromZ; z < toZ; z += speed * kDt) {
            s.position = {0, 0, z};
            Step(s);
        }
    }
};

TEST(RouteWaiting, FollowsTheSeedTheHourAndTheStop) {
    const Route r = Line();
    for (int stop = 0; stop < 2; ++stop)
        for (std::uint64_t seed : {1ull, 42ull, 0xfeedull}) {
            const int noon = Routes::Waiting(seed, 12.0f, r, stop);
            EXPECT_EQ(noon, Routes::Waiting(seed, 12.0f, r, stop));  // the same crowd again
            EXPECT_GE(noon, 1);
            EXPECT_GE(Routes::Waiting(seed, 7.5f, r, stop), noon);   // rush hour
            EXPECT_LE(Routes::Waiting(seed, 23.0f, r, stop), noon);  // night
            for (int n = 0; n < noon; ++n) {
                const int to = Routes::Destination(seed, r, stop, n);
                EXPECT_GT(to, stop);
                EXPECT_LT(to, 3);
            }
        }
    EXPECT_EQ(Routes::Waiting(1, 12.0f, r, 2), 0);  // nobody gets on at the last stop
    // Different seeds do not all draw the same crowd.
    bool differs = false;
    for (std::uint64_t s = 2; s < 40 && !differs; ++s)
        differs = Routes::Waiting(s, 12.0f, r, 0) != Routes::Waiting(1, 12.0f, r, 0);
    EXPECT_TRUE(differs);
    EXPECT_EQ(Routes::SeedOf("Jalan Raya"), Routes::SeedOf("Jalan Raya"));
    EXPECT_NE(Routes::SeedOf("Jalan Raya"), Routes::SeedOf("Jalan Rayb"));
}

TEST(StopZoneEdges, AVehicleMustStandInTheLaneFacingAlongTheKerb) {
    RouteStop stop;
    stop.position = {10, 0, 20};
    stop.yaw = 90;  // the kerb runs east
    struct Case {
        Vec3 offset;
        float yaw;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, 90, true},      {{5.9f, 0, 0}, 90, true},  // near the front end
        {{-6.1f, 0, 0}, 90, false},                            // short of the zone
        {{0, 0, 1.9f}, 90, true},                              // toward the kerb
        {{0, 0, -2.1f}, 90, false},                            // out in the other lane
        {{0, 0, 0}, 119, true},                                // at an angle, still along the kerb
        {{0, 0, 0}, 121, false},                               // across it
        {{0, 0, 0}, 270, false},                               // facing the wrong way
        {{0, 0, 0}, 450, true},                                // a yaw read back past 360
    };
    for (const Case& c : cases)
        EXPECT_EQ(StopZone::Contains(stop, stop.position + c.offset, c.yaw), c.inside)
            << c.offset.x << "," << c.offset.z << " yaw " << c.yaw;
}

TEST(RouteBoarding, OneAtATimeThroughTheOpenDoorWhileStandingInTheZone) {
    const Route r = Line();
    const std::uint64_t seed = SeedWithWaiting(r, 3);
    RouteRun run(r, 30, seed, 12.0f, 0.0);
    Driver d{run};
    const int waiting = run.WaitingAt(0);

    d.Stand(0, false, 5.0f);  // door shut: nobody moves
    EXPECT_EQ(run.Boarded(), 0);
    {
        RouteSense rolling;  // in the zone but still rolling
        rolling.velocity = {0, 0, 1.0f};
        rolling.doorOpen = true;
        d.Step(rolling, 100);
        EXPECT_EQ(run.Boarded(), 0);
    }
    d.Stand(0, true, RouteRun::kMoveSeconds * 0.9f);
    EXPECT_EQ(run.Boarded(), 0);  // the first is still walking to the door
    EXPECT_EQ(run.Moving(), RouteRun::Move::Boarding);
    d.Stand(0, true, RouteRun::kMoveSeconds * 0.2f);
    EXPECT_EQ(run.Boarded(), 1);
    EXPECT_EQ(run.OnBoard(), 1);
    EXPECT_EQ(run.WaitingAt(0), waiting - 1);
    EXPECT_EQ(run.Earnings(), 4000);  // a full fare on a comfortable ride

    // Closing the door stops the one walking; opening again starts their walk over.
    d.Stand(0, true, RouteRun::kMoveSeconds * 0.8f);
    d.Stand(0, false, 0.1f);
    EXPECT_EQ(run.Moving(), RouteRun::Move::None);
    d.Stand(0, true, RouteRun::kMoveSeconds * 0.5f);
    EXPECT_EQ(run.Boarded(), 1);
    d.Stand(0, true, RouteRun::kMoveSeconds * (waiting + 1));
    EXPECT_EQ(run.Boarded(), waiting);
    EXPECT_EQ(run.WaitingAt(0), 0);
    EXPECT_EQ(run.Earnings(), 4000 * waiting);
    EXPECT_EQ(run.Penalties(), 0);
}

TEST(RouteBoarding, StopsAtTheCapacityAndPassingAFullStopIsNoSkip) {
    const Route r = Line();
    const std::uint64_t seed = SeedWithWaiting(r, 3);
    RouteRun run(r, 2, seed, 12.0f, 0.0);
    Driver d{run};
    const int waiting = run.WaitingAt(0);
    d.Stand(0, true, RouteRun::kMoveSeconds * (waiting + 2));
    EXPECT_EQ(run.OnBoard(), 2);
    EXPECT_EQ(run.WaitingAt(0), waiting - 2);
    d.Stand(0, false, 0.5f);
    d.Drive(0, 30, 8.0f);
    EXPECT_EQ(run.Next(), 1);
    EXPECT_EQ(run.Served(), 1);
    EXPECT_EQ(run.Skipped(), 0);
}

TEST(RouteBoarding, ThoseWhoseStopItIsGetOffFirstAndTheLastStopEndsTheRun) {
    const Route r = Line();
    const std::uint64_t seed = SeedWithWaiting(r, 2);
    RouteRun run(r, 30, seed, 12.0f, 0.0);
    Driver d{run};
    const int first = run.WaitingAt(0);
    d.Stand(0, true, RouteRun::kMoveSeconds * (first + 1));
    ASSERT_EQ(run.OnBoard(), first);
    d.Stand(0, false, 0.5f);
    d.Drive(0, 100, 8.0f);
    d.Stand(1, false, 1.0f);
    const int off = run.AlightingAt(1), on = run.WaitingAt(1);
    d.Stand(1, true, RouteRun::kMoveSeconds * 0.5f);
    EXPECT_EQ(run.Moving(), off > 0 ? RouteRun::Move::Alighting : RouteRun::Move::Boarding);
    d.Stand(1, true, RouteRun::kMoveSeconds * std::max(0.0f, off - 0.2f));
    EXPECT_EQ(run.Alighted(), off);
    EXPECT_EQ(run.Boarded(), first);  // nobody got on before the last one got off
    d.Stand(1, true, RouteRun::kMoveSeconds * (on + 1));
    EXPECT_EQ(run.Boarded(), first + on);
    d.Stand(1, false, 0.5f);
    d.Drive(100, 200, 8.0f);
    EXPECT_FALSE(run.Finished());
    d.Stand(2, true, RouteRun::kMoveSeconds * (run.OnBoard() + 1));
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.OnBoard(), 0);
    const RouteSummary s = run.Summary();
    EXPECT_EQ(s.served, 3);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.passengers, first + on);
    EXPECT_EQ(s.earnings, 4000 * (first + on));
    EXPECT_FLOAT_EQ(s.comfort, 1.0f);
}

TEST(RouteComfort, HardBrakingCorneringAndKnocksWithPeopleOnBoardLowerTheFare) {
    const Route r = Line();
    const std::uint64_t seed = SeedWithWaiting(r, 2);
    struct Case {
        const char* what;
        bool passengers;
        Vec3 accel;  // m/s², held for a second (forward is +z)
        float lost;  // comfort lost
    } cases[] = {
        {"gentle braking", true, {0, 0, -3.0f}, 0.0f},
        {"hard braking", true, {0, 0, -8.0f}, (8.0f - 4.0f) * RouteRun::kComfortPerExcess},
        {"hard braking, empty", false, {0, 0, -8.0f}, 0.0f},
        {"hard cornering", true, {6.5f, 0, 0}, (6.5f - 3.5f) * RouteRun::kComfortPerExcess},
        {"speeding up", true, {0, 0, 3.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        RouteRun run(r, 30, seed, 12.0f, 0.0);
        Driver d{run};
        if (c.passengers) d.Stand(0, true, RouteRun::kMoveSeconds * 1.1f);
        ASSERT_EQ(run.OnBoard() > 0, c.passengers) << c.what;
        d.Stand(0, false, 0.1f);
        RouteSense s;
        s.position = {0, 0, 40};  // between stops
        s.velocity = {0, 0, 15.0f};
        run.Teleported();  // already at speed
        d.Step(s);
        for (int i = 0; i < 50; ++i) {
            s.velocity += c.accel * kDt;
            d.Step(s);
        }
        EXPECT_NEAR(run.Comfort(), 1.0f - c.lost, 0.01f) << c.what;
    }

    // A knock: the speed changes at once, more than brakes could.
    RouteRun run(r, 30, seed, 12.0f, 0.0);
    Driver d{run};
    d.Stand(0, true, RouteRun::kMoveSeconds * 1.1f);
    const int before = run.Earnings();
    d.Stand(0, false, 0.1f);
    RouteSense s;
    s.position = {0, 0, 40};
    s.velocity = {0, 0, 12.0f};
    run.Teleported();
    d.Step(s, 5);
    s.velocity = {0, 0, 2.0f};
    d.Step(s, 5);  // one knock, counted once
    EXPECT_NEAR(run.Comfort(), 1.0f - RouteRun::kComfortPerHit, 1e-4f);
    EXPECT_LT(run.Fare(), 4000);
    EXPECT_EQ(run.Fare(), 3800);  // 0.5 + 0.5 x 0.9 of the fare, to the hundred
    EXPECT_EQ(run.Earnings(), before);
    // A teleport is no knock.
    run.Teleported();
    s.velocity = {0, 0, 0};
    d.Step(s);
    EXPECT_NEAR(run.Comfort(), 1.0f - RouteRun::kComfortPerHit, 1e-4f);
}

TEST(RoutePenalties, DoorOpenOnTheMoveSkippedStopsAndRedLights) {
    const Route r = Line();
    const std::uint64_t seed = SeedWithWaiting(r, 2);
    RouteRun run(r, 30, seed, 12.0f, 0.0);
    Driver d{run};
    d.Stand(0, true, RouteRun::kMoveSeconds * 1.1f);
    const int earned = run.Earnings();
    // Pulling away with the door open: noted once until the door shuts.
    RouteSense s;
    s.doorOpen = true;
    s.velocity = {0, 0, 3.0f};
    for (int i = 0; i < 20; ++i) {
        s.position = {0, 0, 0.06f * i};
        d.Step(s);
    }
    EXPECT_EQ(run.Penalties(), 1);
    EXPECT_EQ(run.Earnings(), earned - RouteRun::kDoorPenalty);
    const int onBoard = run.OnBoard();

    // Straight past the next stop with people waiting and getting off there.
    d.Drive(1, 190, 10.0f);
    EXPECT_EQ(run.Next(), 2);
    EXPECT_EQ(run.Skipped(), 1);
    EXPECT_EQ(run.Penalties(), 2);
    EXPECT_EQ(run.AlightingAt(2), onBoard);  // those for the skipped stop ride on
    run.RanRedLight();
    EXPECT_EQ(run.RedLights(), 1);
    EXPECT_EQ(run.Earnings(), earned - RouteRun::kDoorPenalty - RouteRun::kSkipPenalty -
                                  RouteRun::kRedLightPenalty);
}

TEST(RoutePenalties, ReachingALaterStopPassesTheOnesBefore) {
    const Route r = Line();
    RouteRun run(r, 30, SeedWithWaiting(r, 1), 12.0f, 0.0);
    Driver d{run};
    d.Stand(1, false, 0.5f);  // never came by stop 0
    EXPECT_EQ(run.Next(), 1);
    EXPECT_EQ(run.Skipped(), 1);
    EXPECT_TRUE(run.InZone());
}

TEST(RouteTimetable, LatenessIsArrivalAgainstTheDueTime) {
    const Route r = Line();
    RouteRun run(r, 30, 3, 12.0f, 100.0);
    Driver d{run, 100.0};
    d.Stand(0, false, 10.0f);
    d.Stand(0, true, 0.1f);  // the door opens 10 s after the start: stop 0 was due at once
    EXPECT_NEAR(run.Lateness(), 10.0f, 0.05f);
    EXPECT_DOUBLE_EQ(run.Due(1), 160.0);
}

}  // namespace
}  // namespace kemudi
