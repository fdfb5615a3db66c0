#pragma once
// Desktop keys for driving, feeding the same input targets as the on-screen controls:
//   Up / W      accelerator (+1; -1 with R chosen)   Down / S   reverse pedal (-1)
//   Left / A    steer left             Right / D    steer right
//   Space       brake pedal            B            handbrake on or off (as the P button)
// Steering goes to the arrow buttons' target and turns the on-screen wheel, so it
// works whichever steering control the player chose (tilt too). A target is written
// only when the keys change it, so the pedals and buttons keep working beside the keys.
// Pressing an accelerator key with the panel's handbrake set shows its warning, as the
// pedals do. While a dialog has the keys they are let go and, offline, the brake holds the
// vehicle still until it closes.
#include <vector>

#include "engine/core/Component.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

class Transmission;

class KeyboardDriving : public Behaviour {
public:
    std::vector<Ref<Transmission>> transmissions;  // the driving panels' (the shown one answers)

    void Describe(StateWriter& w) const override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool Held(const char* a, const char* b = nullptr);

    DialogKeys keys_;
    float accel_ = 0.0f, steer_ = 0.0f, brake_ = 0.0f, handbrake_ = 0.0f;
};

}  // namespace kemudi
