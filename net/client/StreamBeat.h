#pragma once
// When the local player's streams go out. A server that keeps a room clock tells every
// member the room's time (RoomClock); members then send on the same beats of that clock,
// so a room's streams reach the server together and it relays them to each member in one
// packet instead of one per sender. Without a room clock the streams keep a schedule of
// their own. Times are seconds on the caller's monotonic clock.
#include <array>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace kemudi::net {

class StreamBeat {
public:
    // A new room, or none: what was heard of the last one no longer counts.
    void Reset();
    // The server said the room's clock read roomSeconds; it arrived at now.
    void Heard(double roomSeconds, double now);
    // A round-trip estimate to the server. The shortest seen counts: the longer ones
    // include the server's passes and are as unalike between members as they are long.
    void RoundTrip(double seconds) { roundTrip_ = std::min(roundTrip_, seconds); }
    // The room's clock at now, aimed so that a packet sent at a beat reaches the server on
    // that beat: what was heard, aged by the shortest delay seen, ahead by the way there.
    std::optional<double> RoomTime(double now) const;
    // True once per 1 / sendRate seconds.
    bool Due(double now, int sendRate);

private:
    double BestOffset() const;  // with at least one reading
    // Each sample is the room's clock minus ours when heard; the largest of the recent
    // ones came with the least delay. Only the recent ones, so clocks that drift apart
    // are followed.
    std::array<double, 4> offsets_{};
    int heard_ = 0;
    double roundTrip_ = std::numeric_limits<double>::infinity();
    std::int64_t lastBeat_ = INT64_MIN;
    bool ownSchedule_ = false;  // without a room clock, once the first was sent
    double nextAt_ = 0;
};

}  // namespace kemudi::net
