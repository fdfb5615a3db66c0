#include "net/client/Reconnect.h"

#include <algorithm>

namespace kemudi::net {

bool Reconnect::WorthRetrying(CloseCause cause) {
    switch (cause) {
        case CloseCause::Timeout:
        case CloseCause::ConnectFailed:
        case CloseCause::ServerShutdown:
        case CloseCause::ServerFull:
        case CloseCause::TooSlow: return true;
        default: return false;  // the player's own doing, or a try would end the same
    }
}

bool Reconnect::Ended(CloseCause cause, double now) {
    if (!WorthRetrying(cause)) {
        planned_ = false;
        return false;
    }
    planned_ = true;
    nextAt_ = now + delay_;
    delay_ = std::min(delay_ * 2, kLongestDelay);
    return true;
}

bool Reconnect::Due(double now) {
    if (!planned_ || now < nextAt_) return false;
    planned_ = false;
    ++tries_;
    return true;
}

void Reconnect::Connected() {
    planned_ = false;
    delay_ = kFirstDelay;
    tries_ = 0;
}

}  // namespace kemudi::net
