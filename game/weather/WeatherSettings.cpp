#include "game/weather/WeatherSettings.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/weather/DayCycle.h"

namespace kemudi {

int WeatherSettings::TimeOfDayChoice() const {
    if (const DayCycle* d = DayCycle::Current()) return d->timeOfDay;
    return std::clamp(prefs::TimeOfDay.Get(), 0, DayCycle::kTimes - 1);
}

bool WeatherSettings::RainChoice() const {
    if (const DayCycle* d = DayCycle::Current()) return d->raining;
    return prefs::Rain.Get() == 1;
}

void WeatherSettings::Start() { Show(); }

void WeatherSettings::UI_SetTimeOfDay(int step) {
    const int n = DayCycle::kTimes;
    const int t = ((TimeOfDayChoice() + step) % n + n) % n;
    if (DayCycle* d = DayCycle::Current()) d->SetTimeOfDay(t);
    else prefs::TimeOfDay.Set(t);
    Show();
}

void WeatherSettings::UI_ToggleRain() {
    if (showing_) return;  // the check box's own event while it is being set
    const bool on = !RainChoice();
    if (DayCycle* d = DayCycle::Current()) d->SetRain(on);
    else prefs::Rain.Set(on ? 1 : 0);
    Show();
}

void WeatherSettings::Show() {
    showing_ = true;
    if (timeOfDayText) timeOfDayText->text = DayCycle::Name(TimeOfDayChoice());
    if (rainToggle) rainToggle->SetIsOnWithoutNotify(RainChoice());
    showing_ = false;
}

void WeatherSettings::Describe(StateWriter& w) const {
    w.Field("timeOfDay", TimeOfDayChoice());
    w.Field("rain", RainChoice());
}

}  // namespace kemudi
