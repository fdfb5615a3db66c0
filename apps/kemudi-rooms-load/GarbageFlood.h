#pragma once
// UDP garbage at a room server while the honest load runs: datagrams that are no ENet
// traffic at all, from one loopback address or from many (127.0.0.2 on).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kemudi::net {

struct GarbageOptions {
    double perSecond = 0;
    int sources = 1;  // 127.0.0.2, 127.0.0.3, ... each from a socket of its own
    int bytes = 8;    // 0: random sizes from 1 to 1,400
    int threads = 1;  // senders, each its share of the rate and of the sources
};

// Sends from a thread of its own from construction until Stop().
class GarbageFlood {
public:
    GarbageFlood(const std::string& host, std::uint16_t port, const GarbageOptions& options);
    ~GarbageFlood();
    void Stop();
    std::uint64_t Sent() const { return sent_.load(); }
    double Seconds() const { return seconds_; }

private:
    void Run(std::uint32_t toHost, std::uint16_t port, int first, int sources, double perSecond);
    GarbageOptions options_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<double> seconds_{0};
    std::vector<std::thread> threads_;
};

}  // namespace kemudi::net
