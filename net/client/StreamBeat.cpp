#include "net/client/StreamBeat.h"

#include <algorithm>
#include <cmath>

namespace kemudi::net {

void StreamBeat::Reset() { *this = StreamBeat(); }

void StreamBeat::Heard(double roomSeconds, double now) {
    const double offset = roomSeconds - now;
    // A clock that jumped (it wrapped, or the room is another one now) starts afresh;
    // no delay is a second long.
    if (heard_ > 0 && std::abs(now + BestOffset() - roomSeconds) > 1) Reset();
    offsets_[static_cast<std::size_t>(heard_ % static_cast<int>(offsets_.size()))] = offset;
    ++heard_;
}

double StreamBeat::BestOffset() const {
    const auto n = static_cast<std::ptrdiff_t>(std::min<int>(heard_, offsets_.size()));
    return *std::max_element(offsets_.begin(), offsets_.begin() + n);
}

std::optional<double> StreamBeat::RoomTime(double now) const {
    if (heard_ == 0) return std::nullopt;
    // The best reading is late by about half a round trip; a packet takes the other half
    // to get there.
    return now + BestOffset() + (std::isfinite(roundTrip_) ? roundTrip_ : 0);
}

bool StreamBeat::Due(double now, int sendRate) {
    const double interval = 1.0 / std::max(1, sendRate);
    if (const auto t = RoomTime(now)) {
        const auto beat = static_cast<std::int64_t>(std::floor(*t / interval));
        // The first beat heard of is already under way: the next one is the first.
        if (lastBeat_ == INT64_MIN) lastBeat_ = beat;
        if (beat <= lastBeat_) return false;
        lastBeat_ = beat;
        return true;
    }
    if (ownSchedule_ && now + 1e-6 < nextAt_) return false;
    nextAt_ = ownSchedule_ ? std::max(nextAt_ + interval, now + interval * 0.5) : now + interval;
    ownSchedule_ = true;
    return true;
}

}  // namespace kemudi::net
