#pragma once
// The driving screen's speedometer: a dial with km/h numerals along the needle's sweep,
// the speed and rev needles, and a small digital readout in the dial's open bottom.
#include "engine/ui/UiBuilder.h"

namespace kemudi {
class SpeedoMeter;
class Transform;
}  // namespace kemudi

namespace kemudi::content {

// Builds the dial under `parent` at `place` and sets the gauge's needles, scale and
// readout to match it.
void BuildSpeedGauge(Transform& parent, const Ui::Place& place, SpeedoMeter& speedo);

}  // namespace kemudi::content
