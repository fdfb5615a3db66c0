#pragma once
// Game time. In a fixed step, DeltaTime() is the fixed step and Elapsed() the fixed time.
#include <cstdint>

namespace kemudi::Time {
float DeltaTime();  // scaled frame time (fixed step inside FixedUpdate)
float UnscaledDeltaTime();
float FixedDeltaTime();  // 0.02 s
float Elapsed();         // scaled seconds since start
float UnscaledElapsed();
float RealTime();  // real seconds since start (the sum of unscaled steps when stepped by hand)
float TimeScale();
void SetTimeScale(float scale);
std::int64_t FrameCount();
bool InFixedStep();
}  // namespace kemudi::Time
