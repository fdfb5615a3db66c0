#include "game/driving/KeyboardDriving.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"
#include "game/driving/Transmission.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

namespace {
float Axis(bool negative, bool positive) {
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}
}  // namespace

bool KeyboardDriving::Held(const char* a, const char* b) {
    const bool first = keys_.Held(a);  // both asked, so each learns a dialog had it
    return (b && keys_.Held(b)) || first;
}

void KeyboardDriving::Update() {
    const bool dialog = DialogKeys::Taken();
    // With R chosen the accelerator drives backward, as the on-screen pedal does; Down is
    // the reverse pedal either way.
    const bool up = Held("Up", "W"), down = Held("Down", "S");
    const float accel =
        Transmission::ReverseChosen(transmissions) ? -float(up || down) : Axis(down, up);
    const float steer = Axis(Held("Left", "A"), Held("Right", "D"));
    // Offline nothing else moves the vehicle while a dialog is open: it holds still.
    const bool hold = dialog && prefs::IsOffline();
    const float brake = Held("Space") || hold ? 1.0f : 0.0f;
    // B sets or releases the handbrake, like the on-screen P.
    if (DialogKeys::Pressed("B")) {
        bool panel = false;
        for (auto& t : transmissions)
            if (t && t->IsActiveAndEnabled() && !panel) {
                t->ToggleHandbrake();
                panel = true;
            }
        if (!panel) GameInput::VehicleHandbrake(handbrake_ = handbrake_ > 0.0f ? 0.0f : 1.0f);
    }
    if (accel != accel_) {
        if (accel_ == 0.0f)
            for (auto& t : transmissions)
                if (t && t->IsActiveAndEnabled()) t->tombolWarningHandbrake();
        GameInput::VehicleAccel(accel_ = accel);
    }
    if (steer != steer_) GameInput::VehicleSteerKey(steer_ = steer);
    if (brake != brake_ || hold) GameInput::VehicleBrake(brake_ = brake);
}

// Keys held while the driving screen goes away must not keep the vehicle going.
void KeyboardDriving::OnDisable() {
    if (accel_ != 0.0f) GameInput::VehicleAccel(accel_ = 0.0f);
    if (steer_ != 0.0f) GameInput::VehicleSteerKey(steer_ = 0.0f);
    if (brake_ != 0.0f) GameInput::VehicleBrake(brake_ = 0.0f);
    if (handbrake_ != 0.0f) GameInput::VehicleHandbrake(handbrake_ = 0.0f);
}

// Reports the shared targets, so input from pedals or a pad shows here too.
void KeyboardDriving::Describe(StateWriter& w) const {
    w.Field("accelAmount", GameInput::accelAmount);
    w.Field("steerAmount", GameInput::steerAmount);
    w.Field("brakeAmount", GameInput::brakeAmount);
    w.Field("handbrakeAmount", GameInput::handbrakeAmount);
}

}  // namespace kemudi
