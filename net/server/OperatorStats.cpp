/*
 * Keeps two kinds of figures for the operator: values sorted into buckets by upper bound, and
 * refusals by reason, both since the start and in a ring of one-minute slots that are reused as
 * time goes on.
 */
#include "net/server/OperatorStats.h"

#include <algorithm>
#include <cmath>

namespace kemudi::net {

Histogram::Histogram(std::vector<double> upperBounds)
    : bounds(std::move(upperBounds)), counts(bounds.size() + 1, 0) {}

void Histogram::Observe(double value, std::uint64_t times) {
    const auto at = std::lower_bound(bounds.begin(), bounds.end(), value) - bounds.begin();
    // lower_bound finds the first bound not below value, so a value equal to a bound falls in that
    // bound's bucket, and one past the last bound falls in the extra final bucket.
    counts[static_cast<std::size_t>(at)] += times;
    sum += value * static_cast<double>(times);
    count += times;
}

void RefusalLog::Count(std::string_view reason, double now) {
    auto add = [&](auto& map) {
        if (auto it = map.find(reason); it != map.end())
            ++it->second;
        else
            map.emplace(std::string(reason), 1);
    };
    add(totals_);
    const auto index = static_cast<std::int64_t>(std::floor(now / 60.0));
    // Minute 27 lands in slot 7, where minute 17 was; the differing index then makes the code
    // clear the old counts before adding.
    Minute& m = minutes_[static_cast<std::size_t>((index % kMinutes + kMinutes) % kMinutes)];
    if (m.index != index) {
        m.index = index;
        m.counts.clear();
    }
    add(m.counts);
}

std::map<std::string, std::uint64_t> RefusalLog::Recent(double now, int minutes) const {
    const auto index = static_cast<std::int64_t>(std::floor(now / 60.0));
    std::map<std::string, std::uint64_t> out;
    for (const auto& m : minutes_) {
        // Slots are cleared only when reused, so old minutes are skipped here: at minute 27 with
        // minutes 10, indexes 18 to 27 count.
        if (m.index < 0 || m.index > index || index - m.index >= minutes) continue;
        for (const auto& [reason, n] : m.counts) out[reason] += n;
    }
    return out;
}

}  // namespace kemudi::net
