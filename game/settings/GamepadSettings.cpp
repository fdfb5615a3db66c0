#include "game/settings/GamepadSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

void GamepadSettings::Load() {
    if (swapTriggers) swapTriggers->SetIsOnWithoutNotify(prefs::PadSwapTriggers.Get() == 1);
    float s = prefs::PadSteerSensitivity.Get();
    if (!std::isfinite(s)) s = 1.0f;
    if (sensitivity) sensitivity->SetValueWithoutNotify(std::clamp(s, 0.25f, 2.0f));
}

void GamepadSettings::Save() {
    SoundManager::playClick();
    if (swapTriggers) prefs::PadSwapTriggers.Set(swapTriggers->IsOn() ? 1 : 0);
    if (sensitivity) prefs::PadSteerSensitivity.Set(sensitivity->Value());
}

void GamepadSettings::Update() {
    if (!padName) return;
    const auto& in = Input::State();
    const std::string shown = in.PadPresent() ? "Gamepad: " + in.PadName() : "Tidak ada gamepad";
    // Runs every frame, so the label is written just when the pad's state or name has changed.
    if (padName->text != shown) padName->text = shown;
}

}  // namespace kemudi
