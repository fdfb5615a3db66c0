#include "game/routes/RouteRun.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

RouteRun::RouteRun(const Route& route, int capacity, std::uint64_t seed, float hour, double start)
    : route_(route), capacity_(std::max(0, capacity)), start_(start) {
    const int n = static_cast<int>(route_.stops.size());
    waiting_.resize(n);
    for (int i = 0; i < n; ++i) {
        const int count = Routes::Waiting(seed, hour, route_, i);
        for (int k = 0; k < count; ++k)
            waiting_[i].push_back(Routes::Destination(seed, route_, i, k));
    }
    if (n == 0) finished_ = true;
}

int RouteRun::WaitingAt(int stop) const {
    return stop >= 0 && stop < static_cast<int>(waiting_.size())
               ? static_cast<int>(waiting_[stop].size())
               : 0;
}

int RouteRun::AlightingAt(int stop) const {
    return static_cast<int>(std::count(onBoard_.begin(), onBoard_.end(), stop));
}

double RouteRun::Due(int stop) const {
    if (route_.stops.empty()) return start_;
    stop = std::clamp(stop, 0, static_cast<int>(route_.stops.size()) - 1);
    return start_ + route_.stops[stop].due;
}

int RouteRun::Fare() const {
    const float fare = float(route_.fare) * (0.5f + 0.5f * comfort_);
    return static_cast<int>(std::lround(fare / 100.0f)) * 100;
}

void RouteRun::Penalty(int amount) {
    earnings_ -= amount;
    ++penalties_;
}

void RouteRun::RanRedLight() {
    if (finished_) return;
    ++redLights_;
    Penalty(kRedLightPenalty);
}

void RouteRun::Step(const RouteSense& s, float dt, double now) {
    if (finished_) return;
    const int n = static_cast<int>(route_.stops.size());

    // Comfort: what the people on board feel of braking, cornering and knocks.
    const float r = s.yaw * Mathf::Deg2Rad;
    const Vec3 forward{std::sin(r), 0, std::cos(r)};
    hitWait_ = std::max(0.0f, hitWait_ - dt);
    if (hasLast_ && dt > 0 && !onBoard_.empty()) {
        Vec3 a = (s.velocity - lastVelocity_) / dt;
        a.y = 0;
        const float along = Vector3::Dot(a, forward);
        const float braking = Vector3::Dot(s.velocity, forward) >= 0 ? -along : along;
        const float sideways = Vector3::Magnitude(a - forward * along);
        if (Vector3::Magnitude(a) > kHit) {
            if (hitWait_ <= 0) comfort_ -= kComfortPerHit;
            hitWait_ = 1.0f;
        } else {
            const float excess =
                std::max(0.0f, braking - kHardBrake) + std::max(0.0f, sideways - kHardTurn);
            comfort_ -= excess * kComfortPerExcess * dt;
        }
        comfort_ = std::max(0.0f, comfort_);
    }
    lastVelocity_ = s.velocity;
    hasLast_ = true;
    const float speed = Vector3::Magnitude(s.velocity);

    // Pulling away with the door open is noted once, until the door closes.
    if (!s.doorOpen)
        doorNoted_ = false;
    else if (speed > kDriveOffSpeed && !doorNoted_) {
        doorNoted_ = true;
        Penalty(kDoorPenalty);
    }

    // Reaching a later stop's zone passes the ones before it.
    if (!inZone_)
        for (int k = next_ + 1; k < n; ++k)
            if (StopZone::Contains(route_.stops[k], s.position, s.yaw)) {
                while (next_ < k && !finished_) LeaveStop();
                break;
            }
    const bool inZone = !finished_ && StopZone::Contains(route_.stops[next_], s.position, s.yaw);
    if (inZone_ && !inZone) LeaveStop();
    if (finished_) return;
    inZone_ = StopZone::Contains(route_.stops[next_], s.position, s.yaw);

    const bool standing = inZone_ && speed < kStandSpeed;
    // Whoever is in the doorway when it closes (or the vehicle moves) stays where they were.
    if (move_ != Move::None && (!s.doorOpen || !standing)) {
        move_ = Move::None;
        progress_ = 0;
    }
    if (!standing || !s.doorOpen) return;
    if (!arrived_) {
        arrived_ = true;
        lateness_ = static_cast<float>(now - Due(next_));
        latenessSum_ += lateness_;
        ++arrivals_;
    }
    servedHere_ = true;
    if (move_ == Move::None) {
        if (AlightingAt(next_) > 0)
            move_ = Move::Alighting;
        else if (!waiting_[next_].empty() && OnBoard() < capacity_)
            move_ = Move::Boarding;
    }
    if (move_ != Move::None) {
        progress_ += dt / kMoveSeconds;
        if (progress_ >= 1.0f) Complete();
    }
    if (next_ == n - 1 && move_ == Move::None && AlightingAt(next_) == 0) {
        ++served_;
        finished_ = true;
    }
}

void RouteRun::Complete() {
    if (move_ == Move::Alighting) {
        onBoard_.erase(std::find(onBoard_.begin(), onBoard_.end(), next_));
        ++alighted_;
    } else {
        onBoard_.push_back(waiting_[next_].back());
        waiting_[next_].pop_back();
        ++boarded_;
        earnings_ += Fare();
    }
    moves_.push_back(move_);
    move_ = Move::None;
    progress_ = 0;
}

void RouteRun::LeaveStop() {
    const int n = static_cast<int>(route_.stops.size());
    const bool wanted =
        AlightingAt(next_) > 0 || (!waiting_[next_].empty() && OnBoard() < capacity_);
    if (servedHere_)
        ++served_;
    else if (wanted) {
        ++skipped_;
        Penalty(kSkipPenalty);
    }
    // Those who wanted to get off here ride on to the next stop.
    if (next_ + 1 < n)
        for (int& stop : onBoard_)
            if (stop == next_) stop = next_ + 1;
    ++next_;
    servedHere_ = arrived_ = inZone_ = false;
    move_ = Move::None;
    progress_ = 0;
    if (next_ >= n) {
        next_ = n - 1;
        finished_ = true;
    }
}

std::vector<RouteRun::Move> RouteRun::TakeMoves() {
    std::vector<Move> out;
    out.swap(moves_);
    return out;
}

RouteSummary RouteRun::Summary() const {
    RouteSummary s;
    s.served = served_;
    s.skipped = skipped_;
    s.passengers = boarded_;
    s.earnings = earnings_;
    s.penalties = penalties_;
    s.lateness = arrivals_ ? latenessSum_ / float(arrivals_) : 0.0f;
    s.comfort = comfort_;
    return s;
}

}  // namespace kemudi
