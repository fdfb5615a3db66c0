#include "game/driving/SpeedoMeter.h"

#include <cmath>
#include <string>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/VehicleAudio.h"

namespace kemudi {

void SpeedoMeter::Start() {
    angle = startAngle;
    // Online the room logic hands over the vehicle once it has spawned it.
    if (prefs::IsOffline()) {
        player = GameObject::FindWithTag("Player");
        if (player) vehicleController = player->GetComponent<VehicleController>();
    }
}

void SpeedoMeter::Update() {
    if (!player) return;
    if (rpmFromEngine) {
        if (!engine_ || &engine_->gameObject() != player.Get())
            engine_ = player->GetComponent<VehicleAudio>();
        if (engine_) currentRPM = engine_->engine.engineRpm + engine_->engine.throttleRpm;
    }
    prevAngle = angle;
    percent = maxRPM > 0.0f ? Mathf::Clamp(currentRPM / maxRPM, 0.0f, 1.0f) : 0.0f;
    const float target = startAngle + percent * (endAngle - startAngle);
    // A fifth of the remaining way per frame.
    angle = target + (prevAngle - target) * 0.8f;
    if (needleRPM) needleRPM->transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, angle));

    if (!vehicleController) return;
    currentSpeed = std::fabs(vehicleController->ForwardSpeed() * kKmhPerMetrePerSecond);
    percentSpeed = maxSpeed > 0.0f ? Mathf::Clamp(currentSpeed / maxSpeed, 0.0f, 1.0f) : 0.0f;
    anglespeed = startAngleSpeed + (endAngleSpeed - startAngleSpeed) * percentSpeed;
    if (needleSpeed) needleSpeed->transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, anglespeed));
    // The text is laid out anew only when the whole number changes.
    if (const int whole = int(std::lround(currentSpeed)); speedText && whole != shownSpeed_) {
        shownSpeed_ = whole;
        speedText->text = std::to_string(whole) + " km/h";
    }
}

void SpeedoMeter::Describe(StateWriter& w) const {
    w.Field("currentSpeed", currentSpeed);
    w.Field("anglespeed", anglespeed);
    w.Field("angle", angle);
    w.Field("currentRPM", currentRPM);
}

}  // namespace kemudi
