#include "game/driving/GamepadDriving.h"

#include <cmath>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "game/input/GameInput.h"
#include "game/input/Setir.h"
#include "game/driving/Transmission.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

namespace {
// The on-screen controls a pad stands in for.
const char* const kOnScreenControls[] = {"SteeringWheel", "Arrows", "Pedals"};

float Sensitivity() {
    const float s = prefs::PadSteerSensitivity.Get();
    return std::isfinite(s) ? std::clamp(s, 0.25f, 2.0f) : 1.0f;
}
}  // namespace

// Rescaling makes the output start from 0 at the zone's edge instead of jumping. With zone 0.12,
// an input of -0.56 gives (0.56 - 0.12) / 0.88 = 0.5, returned as -0.5. The zone must stay below
// 1, or the divisor reaches zero.
float GamepadDriving::DeadZone(float v, float zone) {
    const float a = std::abs(v);
    if (a <= zone) return 0.0f;
    return std::copysign(std::min(1.0f, (a - zone) / (1.0f - zone)), v);
}

void GamepadDriving::UseDrivingBindings() {
    Input::State().SetPadBindings({{"PadY", "C"},
                                   {"PadX", "L"},
                                   {"PadB", "F"},
                                   {"PadA", "Tab"},
                                   {"PadDpadLeft", "Q"},
                                   {"PadDpadRight", "E"},
                                   {"PadDpadDown", "H"},
                                   {"PadDpadUp", "N"},
                                   {"PadLeftStick", "1"},
                                   {"PadRightStick", "K"},
                                   {"PadBack", "Return"},
                                   {"PadStart", "Escape"}});
}

void GamepadDriving::UseMenuBindings() {
    Input::State().SetPadBindings({{"PadDpadUp", "Up"},
                                   {"PadDpadDown", "Down"},
                                   {"PadDpadLeft", "Left"},
                                   {"PadDpadRight", "Right"},
                                   {"PadA", "Return"},
                                   {"PadB", "Escape"},
                                   {"PadStart", "Return"}});
}

// Runs on every enable, because OnDisable leaves the menu bindings in place.
void GamepadDriving::OnEnable() { UseDrivingBindings(); }

void GamepadDriving::Start() {
    for (Component* c : Runtime::Current().AllComponents())
        if (auto* t = dynamic_cast<Transmission*>(c)) transmissions_.emplace_back(*t);
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(true))
        for (const char* name : kOnScreenControls)
            if (go->name == name) {
                // Fading needs a canvas group, so a control without one gets it here.
                auto* group = go->GetComponent<CanvasGroup>();
                onScreen_.emplace_back(group ? *group : go->AddComponent<CanvasGroup>());
            }
}

void GamepadDriving::ShowOnScreenControls(bool on) {
    for (auto& g : onScreen_)
        if (g) {
            g->alpha = on ? 1.0f : 0.0f;
            // Invisible controls must not take touches, so raycasts follow the alpha.
            g->blocksRaycasts = on;
        }
}

void GamepadDriving::Update() {
    auto& in = Input::State();
    if (!in.PadPresent()) {
        if (padInUse_) Release();
        return;
    }
    if (!padInUse_ && in.PadUsedThisFrame()) {
        padInUse_ = true;
        ShowOnScreenControls(false);
    } else if (padInUse_ && (in.TouchCount() > 0 || in.GetMouseButtonDown(0))) {
        Release();  // a touch or a click brings the on-screen controls back
    }
    if (!padInUse_) return;
    // A dialog's selection moves with the d-pad and A presses it; nothing drives meanwhile.
    if (DialogKeys::Taken() != inDialog_) {
        inDialog_ = !inDialog_;
        inDialog_ ? UseMenuBindings() : UseDrivingBindings();
        LetGo();
    }
    if (inDialog_) return;

    if (in.GetKeyDown("PadRightShoulder") || in.GetKeyDown("PadLeftShoulder")) {
        reverse = in.GetKeyDown("PadLeftShoulder");
        for (auto& t : transmissions_)
            if (t && t->IsActiveAndEnabled()) reverse ? t->buttonR() : t->buttonD();
    }
    // The on-screen selector may have changed the gear since: it has the last word.
    for (auto& t : transmissions_)
        if (t && t->IsActiveAndEnabled()) {
            reverse = t->reverse;
            break;
        }
    const bool swap = prefs::PadSwapTriggers.Get() == 1;
    const float gas = in.GetAxis(swap ? "PadTriggerLeft" : "PadTriggerRight");
    const float stop = in.GetAxis(swap ? "PadTriggerRight" : "PadTriggerLeft");
    const float accel = DeadZone(gas, 0.05f) * (reverse ? -1.0f : 1.0f);
    const float brake = DeadZone(stop, 0.05f);
    const float steer =
        std::clamp(DeadZone(in.GetAxis("PadLeftX"), deadZone) * Sensitivity(), -1.0f, 1.0f);
    const float handbrake = in.GetKey("PadA") ? 1.0f : 0.0f;
    if (accel != accel_) {
        if (accel_ == 0.0f)
            for (auto& t : transmissions_)
                if (t && t->IsActiveAndEnabled()) t->tombolWarningHandbrake();
        GameInput::VehicleAccel(accel_ = accel);
    }
    if (brake != brake_) GameInput::VehicleBrake(brake_ = brake);
    if (steer != steer_) GameInput::VehicleSteerKey(steer_ = steer);
    if (handbrake != handbrake_) GameInput::VehicleHandbrake(handbrake_ = handbrake);

    // Walking and looking around take the sticks as the on-screen pads do.
    const float walkX = DeadZone(in.GetAxis("PadLeftX"), deadZone),
                walkY = DeadZone(in.GetAxis("PadLeftY"), deadZone);
    if (walkX != walkX_ || walkY != walkY_) {
        in.SetAxis("HorizontalJoystick", walkX_ = walkX);
        in.SetAxis("VerticalJoystick", walkY_ = walkY);
    }
    const float lookX = DeadZone(in.GetAxis("PadRightX"), deadZone),
                lookY = DeadZone(in.GetAxis("PadRightY"), deadZone);
    if (lookX != lookX_ || lookY != lookY_) {
        in.SetAxis("Camera X", lookX_ = lookX);
        in.SetAxis("Camera Y", lookY_ = lookY);
    }
}

// Whatever the pad held is let go: when it is unplugged, and when the drive ends.
void GamepadDriving::Release() {
    padInUse_ = false;
    ShowOnScreenControls(true);
    if (inDialog_) UseDrivingBindings();
    inDialog_ = false;
    LetGo();
}

void GamepadDriving::LetGo() {
    if (accel_ != 0) GameInput::VehicleAccel(accel_ = 0);
    if (brake_ != 0) GameInput::VehicleBrake(brake_ = 0);
    if (steer_ != 0) GameInput::VehicleSteerKey(steer_ = 0);
    if (handbrake_ != 0) GameInput::VehicleHandbrake(handbrake_ = 0);
    auto& in = Input::State();
    if (walkX_ != 0 || walkY_ != 0) {
        in.SetAxis("HorizontalJoystick", walkX_ = 0);
        in.SetAxis("VerticalJoystick", walkY_ = 0);
    }
    if (lookX_ != 0 || lookY_ != 0) {
        in.SetAxis("Camera X", lookX_ = 0);
        in.SetAxis("Camera Y", lookY_ = 0);
    }
}

void GamepadDriving::OnDisable() {
    // Runs even if no pad was in use; then it only shows the on-screen controls again.
    Release();
    UseMenuBindings();
}

void GamepadDriving::Describe(StateWriter& w) const {
    w.Field("padInUse", padInUse_);
    w.Field("reverse", reverse);
    w.Field("accel", accel_);
    w.Field("steer", steer_);
}

}  // namespace kemudi
