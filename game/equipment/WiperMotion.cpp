#include "game/equipment/WiperMotion.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "game/equipment/VehicleWiper.h"

namespace kemudi {

namespace {
constexpr float kTwoPi = 6.2831853f;
}

void WiperMotion::Start() {
    if (!wiper) wiper = GetComponent<VehicleWiper>();
}

bool WiperMotion::Running() const {
    return wiper && wiper->SuaraWiper && wiper->SuaraWiper->ActiveSelf();
}

float WiperMotion::Angle() const {
    return sweepAngle * 0.5f * (1.0f - std::cos(phase * kTwoPi));
}

void WiperMotion::Update() {
    const float dt = Time::DeltaTime();
    sinceStroke += dt;
    if (Running() || phase > 0.0f) {
        const float before = phase;
        phase += period > 0.0f ? dt / period : 1.0f;
        // The arms cross the middle of the glass at the turn of the stroke.
        if (before < 0.5f && phase >= 0.5f) sinceStroke = 0.0f;
        if (phase >= 1.0f) {
            ++strokes;
            phase = Running() ? std::fmod(phase, 1.0f) : 0.0f;
        }
    }
    if (!wiper) return;
    // The arms rest pointing at each other from their pivots, so lifting both across the
    // glass turns them opposite ways about z.
    const float a = Angle() * direction;
    if (wiper->WiperKiri) wiper->WiperKiri->transform().SetLocalEulerAngles({0, 0, a});
    if (wiper->WiperKanan) wiper->WiperKanan->transform().SetLocalEulerAngles({0, 0, -a});
}

void WiperMotion::Describe(StateWriter& w) const {
    w.Field("running", Running());
    w.Field("phase", phase);
    w.Field("strokes", strokes);
}

}  // namespace kemudi
