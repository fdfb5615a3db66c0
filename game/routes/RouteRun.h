#pragma once
// One run of a route, stepped with what the vehicle does: which stop is next, who is on
// board and where each one gets off, who waits at each stop, the earnings, the comfort
// of the ride and the timetable. Passengers move one at a time while the vehicle stands
// in the stop zone with its passenger door open: first those whose stop it is get off,
// then those waiting get on, up to the capacity, each paying a fare that a rough ride
// makes smaller. No engine objects: the route manager feeds it every physics step.
#include <cstdint>
#include <vector>

#include "game/routes/RouteModel.h"

namespace kemudi {

// What the route needs of the vehicle in one step.
struct RouteSense {
    Vec3 position{0.0f};
    float yaw = 0;
    Vec3 velocity{0.0f};
    bool doorOpen = false;  // the passenger door
};

struct RouteSummary {
    int served = 0, skipped = 0, passengers = 0, earnings = 0, penalties = 0;
    float lateness = 0;  // mean over the stops reached, seconds, + late
    float comfort = 1;
};

class RouteRun {
public:
    static constexpr float kMoveSeconds = 1.5f;    // one passenger through the door
    static constexpr float kStandSpeed = 0.5f;     // m/s: standing still
    static constexpr float kDriveOffSpeed = 1.5f;  // m/s: pulling away
    // What a standing passenger takes without complaint (m/s², horizontal).
    static constexpr float kHardBrake = 4.0f;
    static constexpr float kHardTurn = 3.5f;
    static constexpr float kHit = 20.0f;               // in one step: a knock, no brakes do that
    static constexpr float kComfortPerExcess = 0.03f;  // per second per m/s² over the limit
    static constexpr float kComfortPerHit = 0.1f;
    static constexpr int kDoorPenalty = 2000, kSkipPenalty = 3000, kRedLightPenalty = 5000;

    enum class Move { None, Alighting, Boarding };

    RouteRun(const Route& route, int capacity, std::uint64_t seed, float hour, double start);

    void Step(const RouteSense& sense, float dt, double now);
    void RanRedLight();
    // The vehicle was put somewhere: its next change of speed is no jolt.
    void Teleported() { hasLast_ = false; }

    const Route& route() const { return route_; }
    int Next() const { return next_; }
    int OnBoard() const { return static_cast<int>(onBoard_.size()); }
    int Capacity() const { return capacity_; }
    int WaitingAt(int stop) const;
    int AlightingAt(int stop) const;
    int Boarded() const { return boarded_; }
    int Alighted() const { return alighted_; }
    int Earnings() const { return earnings_; }
    float Lateness() const { return lateness_; }
    float Comfort() const { return comfort_; }
    bool Finished() const { return finished_; }
    bool InZone() const { return inZone_; }
    Move Moving() const { return move_; }
    float MoveProgress() const { return progress_; }
    int Served() const { return served_; }
    int Skipped() const { return skipped_; }
    int Penalties() const { return penalties_; }
    int RedLights() const { return redLights_; }
    double Due(int stop) const;
    // The fare a passenger boarding now pays.
    int Fare() const;
    RouteSummary Summary() const;
    // Passengers who got off or on since the last call, in order.
    std::vector<Move> TakeMoves();

private:
    void LeaveStop();
    void Complete();
    void Penalty(int amount);

    Route route_;
    int capacity_;
    double start_;
    std::vector<int> onBoard_;               // each one's stop
    std::vector<std::vector<int>> waiting_;  // per stop, each one's stop
    std::vector<Move> moves_;
    int next_ = 0;
    int boarded_ = 0, alighted_ = 0, earnings_ = 0;
    int served_ = 0, skipped_ = 0, penalties_ = 0, redLights_ = 0;
    float comfort_ = 1.0f, lateness_ = 0.0f, latenessSum_ = 0.0f;
    int arrivals_ = 0;
    bool finished_ = false, inZone_ = false, servedHere_ = false, arrived_ = false;
    bool doorNoted_ = false;
    Move move_ = Move::None;
    float progress_ = 0;
    Vec3 lastVelocity_{0.0f};
    bool hasLast_ = false;
    float hitWait_ = 0;
};

}  // namespace kemudi
