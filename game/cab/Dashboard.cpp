#include "game/cab/Dashboard.h"

#include <cmath>

#include "engine/core/StateWriter.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/VehicleAudio.h"
#include "game/equipment/VehicleLamp.h"

namespace kemudi {

namespace {

bool Lit(const Ref<Renderer>& lamp) {
    if (!lamp) return false;
    // The lamp lights its own copy of the material; reading never makes one.
    const auto m = lamp->SharedMaterial();
    return m && m->IsKeywordEnabled("_EMISSION");
}

void Show(const Ref<GameObject>& telltale, bool on) {
    if (telltale && telltale->ActiveSelf() != on) telltale->SetActive(on);
}

float NeedleAngle(float value, float full, float zero, float end) {
    const float share = full > 0.0f ? Mathf::Clamp(value / full, 0.0f, 1.0f) : 0.0f;
    return zero + (end - zero) * share;
}

}  // namespace

void Dashboard::Start() {
    if (!vehicle) vehicle = GetComponent<VehicleController>();
    if (!audio) audio = GetComponent<VehicleAudio>();
    if (!lamps) lamps = GetComponent<VehicleLamp>();
}

void Dashboard::Update() {
    // The real speed: metres a second to km/h, forward or back.
    speedKmh = vehicle ? std::fabs(vehicle->ForwardSpeed()) * 3.6f : 0.0f;
    rpm = audio ? audio->engine.engineRpm + audio->engine.throttleRpm : 0.0f;
    if (needleSpeed)
        needleSpeed->transform().SetLocalEulerAngles(
            {0, 0, NeedleAngle(speedKmh, maxSpeedKmh, zeroAngle, fullAngle)});
    if (needleRpm)
        needleRpm->transform().SetLocalEulerAngles(
            {0, 0, NeedleAngle(rpm, maxRpm, zeroAngle, fullAngle)});

    // The signal telltales blink with the lamps themselves; the hazard lights both.
    Show(telltaleLeft, lamps && Lit(lamps->TurnSignalLeft));
    Show(telltaleRight, lamps && Lit(lamps->TurnSignalRight));
    Show(telltaleHazard, lamps && lamps->isHazard);
    Show(telltaleLamps, lamps && lamps->isShowing);
    Show(telltaleHighBeam, highBeam && highBeam->ActiveInHierarchy());
    Show(telltaleHandbrake, vehicle && vehicle->ClampedHandbrake() > 0.5f);
}

void Dashboard::Describe(StateWriter& w) const {
    w.Field("speedKmh", speedKmh);
    w.Field("rpm", rpm);
    auto on = [](const Ref<GameObject>& t) { return t && t->ActiveSelf(); };
    w.Field("signalLeft", on(telltaleLeft));
    w.Field("signalRight", on(telltaleRight));
    w.Field("hazard", on(telltaleHazard));
    w.Field("highBeam", on(telltaleHighBeam));
    w.Field("handbrake", on(telltaleHandbrake));
    w.Field("lamps", on(telltaleLamps));
}

}  // namespace kemudi
