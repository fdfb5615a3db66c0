#pragma once
// The time-of-day and rain choice on a settings panel: a stepper through morning, noon,
// dusk and night and a rain check box. A change is stored at once and, in the play
// scene, shown at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Text;
class Toggle;

class WeatherSettings : public Behaviour {
public:
    Ref<Text> timeOfDayText;
    Ref<Toggle> rainToggle;

    int TimeOfDayChoice() const;
    bool RainChoice() const;
    void UI_SetTimeOfDay(int step);  // wraps round: night -> morning
    void UI_ToggleRain();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Show();
    bool showing_ = false;
};

}  // namespace kemudi
