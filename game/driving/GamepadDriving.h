#pragma once
// Gamepads drive as the keys and on-screen controls do, into the same input targets:
//   left stick      steer (analogue, with a small dead zone, up to the wheel's limit);
//                   walking: the walking stick
//   right trigger   accelerator (backward with R)     left trigger   brake
//   A               handbrake while held; jump when walking
//   right / left shoulder   D / R                     right stick    look around
//   Y camera, X lamps, B get out / in, d-pad left / right signals, down hazard, up bell,
//   stick presses the left and right doors, Back chat, Start menu.
// "PadSwapTriggers" (1: the triggers swap roles) and "PadSteerSensitivity" (0.25..2) are
// settings. While a pad is in use the on-screen wheel, arrows and pedals fade out; a touch
// brings them back. Menus take the d-pad as arrows, A as Return and B as Escape.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class CanvasGroup;
class Transmission;

class GamepadDriving : public Behaviour {
public:
    float deadZone = 0.12f;
    bool reverse = false;  // R selected from the pad

    // The pad buttons that press the keys of their actions, while driving and in menus.
    static void UseDrivingBindings();
    static void UseMenuBindings();
    // A stick value past the dead zone, rescaled to 0..1 beyond it.
    static float DeadZone(float v, float zone);

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Release();
    void LetGo();
    void ShowOnScreenControls(bool on);
    std::vector<Ref<Transmission>> transmissions_;
    std::vector<Ref<CanvasGroup>> onScreen_;
    float accel_ = 0, brake_ = 0, steer_ = 0, handbrake_ = 0;
    float walkX_ = 0, walkY_ = 0, lookX_ = 0, lookY_ = 0;
    bool padInUse_ = false;
    bool inDialog_ = false;  // a dialog has the keys: the pad moves its selection
};

}  // namespace kemudi
