#pragma once
// The driving screen's lamp icons, kept in step with the player's own vehicle: the
// lamp icon lit while the head lamps are on, the arrow icons blinking with the signal
// glass they stand for (hazard: both). Reading the vehicle rather than counting presses
// keeps the icons right online too, where a press only changes the lamps when its call
// comes back. When the head lamps switch, every ColorImg of the scene follows.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class Image;
class VehicleLamp;

class LampIndicator : public Behaviour {
public:
    Ref<VehicleLamp> vehicleLamp;  // the player's own vehicle's, found when missing
    Ref<Image> IndLampu, IndRetingKiri, IndRetingKanan, IndHazard;
    Color originalColor{1, 1, 1, 0.75f};
    Color activeColor{0.35f, 0.85f, 1.0f, 1};
    Color yellowColor{1, 0.92156863f, 0.015686275f, 1};

    void Describe(StateWriter& w) const override;

protected:
    void LateUpdate() override;

private:
    bool lampuOn_ = false;
};

}  // namespace kemudi
