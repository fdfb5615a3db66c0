#pragma once
// Figures the room server keeps for its operator: refusals by reason (in all and over the
// last minutes), kicks, timeouts, and how long messages wait in the server.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi::net {

struct Histogram {
    std::vector<double> bounds;         // upper bounds of the buckets, rising
    std::vector<std::uint64_t> counts;  // per bucket, the last one past every bound
    double sum = 0;
    std::uint64_t count = 0;

    explicit Histogram(std::vector<double> upperBounds = {});
    void Observe(double value, std::uint64_t times = 1);
};

// Refusals counted by reason, and per minute for the last kMinutes minutes.
class RefusalLog {
public:
    static constexpr int kMinutes = 10;
    void Count(std::string_view reason, double now);
    const std::map<std::string, std::uint64_t, std::less<>>& Totals() const { return totals_; }
    // Reasons and counts within the last `minutes` whole minutes (this one included).
    std::map<std::string, std::uint64_t> Recent(double now, int minutes = kMinutes) const;

private:
    struct Minute {
        std::int64_t index = -1;
        std::map<std::string, std::uint64_t, std::less<>> counts;
    };
    std::map<std::string, std::uint64_t, std::less<>> totals_;
    std::array<Minute, kMinutes> minutes_{};
};

struct OperatorStats {
    std::uint64_t packetsIn = 0, bytesIn = 0;  // as they came, malformed ones too
    std::uint64_t kicks = 0, timeouts = 0;
    RefusalLog refusals;
    // Seconds from the end of the pass before to the copies of what a pass read being
    // handed to the network: at most what the server added to a message's delivery.
    Histogram delivery{{0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 1}};
};

}  // namespace kemudi::net
