#pragma once
// What the exhaust does with the engine's state: smoke that thickens with the throttle,
// and a backfire when the throttle is let go at high engine speed. Each copy of a vehicle
// works it out from its own engine (driven by the owner's inputs online), so nothing is
// sent between players.
namespace kemudi {

struct ExhaustRule {
    float idleRate = 8.0f;     // smoke particles per second at idle
    float fullRate = 45.0f;    // at full throttle
    float backfireRpm = 0.6f;  // share of the highest engine speed
    float liftedFrom = 0.6f;   // throttle that counts as pressed
    float liftedTo = 0.1f;     // and as let go
    float cooldown = 0.8f;     // seconds between backfires
    int burst = 14;            // particles of one backfire

    float SmokeRate(float throttle) const;
    // One frame; true when a backfire pops now.
    bool Step(float dt, float throttle, float rpmShare);
    int Backfires() const { return backfires_; }

private:
    float pressed_ = 0.0f;  // highest throttle since it was last let go
    float sinceBackfire_ = 1e9f;
    int backfires_ = 0;
};

}  // namespace kemudi
