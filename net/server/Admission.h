#pragma once
// What a connection may spend: token buckets for its message and byte rates, and the
// throttle on wrong room passwords.
#include <algorithm>
#include <cstddef>

namespace kemudi::net {

// Addresses (with the room they guessed at) whose wrong passwords are remembered at once.
inline constexpr std::size_t kMaxGuessAddresses = 16384;

struct TokenBucket {
    double tokens = 0, rate = 1, burst = 1, last = 0;
    void Init(double r, double b, double now) {
        rate = r;
        burst = b;
        tokens = b;
        last = now;
    }
    bool Take(double amount, double now) {
        tokens = std::min(burst, tokens + (now - last) * rate);
        last = now;
        if (tokens < amount) return false;
        tokens -= amount;
        return true;
    }
};

// Wrong passwords: five a minute, then a wait that doubles each time (30 s to an hour).
struct Throttle {
    double windowStart = -1e9, blockedUntil = -1e9;
    int wrong = 0, strikes = 0;
    bool Blocked(double now) const { return now < blockedUntil; }
    bool Stale(double now) const {
        return !Blocked(now) && now - windowStart >= (strikes ? 3600 : 60);
    }
    void Wrong(double now) {
        if (now - windowStart >= 60) {
            windowStart = now;
            wrong = 0;
        }
        if (++wrong < 5) return;
        blockedUntil =
            now + std::min(3600.0, 30.0 * static_cast<double>(1 << std::min(strikes, 7)));
        ++strikes;
        wrong = 0;
        windowStart = blockedUntil;
    }
};

}  // namespace kemudi::net
