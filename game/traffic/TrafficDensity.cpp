#include "game/traffic/TrafficDensity.h"

#include <algorithm>

#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "game/prefs/GamePrefs.h"
#include "game/traffic/TrafficPath.h"

namespace kemudi {

namespace TrafficDensity {
int Cars(int density) {
    switch (density) {
        case kFew: return 18;
        case kMany: return 72;
        default: return 36;
    }
}

const char* Label(int density) {
    switch (density) {
        case kFew: return "Sedikit";
        case kMany: return "Banyak";
        default: return "Normal";
    }
}

int Stored() {
    const int d = prefs::TrafficDensity.Get();
    return d >= prefs::TrafficDensity.lo && d <= prefs::TrafficDensity.hi ? d : kNormal;
}
}  // namespace TrafficDensity

void TrafficSetting::Start() {
    density = TrafficDensity::Stored();
    Show();
}

void TrafficSetting::UI_SetDensity(int step) {
    const int next = std::clamp(density + (step > 0 ? 1 : step < 0 ? -1 : 0), TrafficDensity::kFew,
                                TrafficDensity::kMany);
    if (next == density) return;
    density = next;
    prefs::TrafficDensity.Set(density);
    TrafficPath::maxCars = TrafficDensity::Cars(density);
    Show();
}

void TrafficSetting::Show() {
    if (densityText) densityText->text = TrafficDensity::Label(density);
}

void TrafficSetting::Describe(StateWriter& w) const {
    w.Field("density", density);
    w.Field("maxCars", TrafficPath::maxCars);
}

}  // namespace kemudi
