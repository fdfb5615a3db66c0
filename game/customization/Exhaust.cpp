/*
 * Turns the throttle into a smoke rate and reports a backfire on the step where a hard-pressed
 * throttle is let go at high revs.
 */
#include "game/customization/Exhaust.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

float ExhaustRule::SmokeRate(float throttle) const {
    return idleRate + (fullRate - idleRate) * std::clamp(std::fabs(throttle), 0.0f, 1.0f);
}

bool ExhaustRule::Step(float dt, float throttle, float rpmShare) {
    sinceBackfire_ += dt;
    const float t = std::fabs(throttle);
    if (t > liftedTo) {
        pressed_ = std::max(pressed_, t);
        return false;
    }
    const bool pops =
        pressed_ >= liftedFrom && rpmShare >= backfireRpm && sinceBackfire_ >= cooldown;
    // Cleared even without a pop, so the peak of one press cannot count for a later lift.
    pressed_ = 0.0f;
    if (pops) {
        sinceBackfire_ = 0.0f;
        ++backfires_;
    }
    return pops;
}

}  // namespace kemudi
