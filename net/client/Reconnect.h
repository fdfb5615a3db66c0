#pragma once
// When to try a lost connection again: after a connection that ended by itself (the
// server went quiet or away, or was full), after 1 s, then twice as long each time up to
// 30 s; never after the player left, was kicked, or the versions differ. Time is the
// caller's, in seconds.
#include "net/protocol/Protocol.h"

namespace kemudi::net {

class Reconnect {
public:
    static constexpr double kFirstDelay = 1;
    static constexpr double kLongestDelay = 30;

    static bool WorthRetrying(CloseCause cause);
    // A connection ended (or a try failed): true when a try is now planned.
    bool Ended(CloseCause cause, double now);
    // A try is due: true once per planned try.
    bool Due(double now);
    // Connected again: the next loss starts from the first delay.
    void Connected();
    bool Planned() const { return planned_; }
    double NextAt() const { return nextAt_; }
    int Tries() const { return tries_; }

private:
    bool planned_ = false;
    double nextAt_ = 0;
    double delay_ = kFirstDelay;
    int tries_ = 0;
};

}  // namespace kemudi::net
