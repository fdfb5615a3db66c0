/*
 * Copies the trigger swap and steering sensitivity between the store and the widgets, which hold
 * the values until Save; Update keeps the pad's name current.
 */
#include "game/settings/GamepadSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

void GamepadSettings::Load() {
    if (swapTriggers) swapTriggers->SetIsOnWithoutNotify(Prefs::GetInt("PadSwapTriggers", 0) == 1);
    float s = Prefs::GetFloat("PadSteerSensitivity", 1.0f);
    // Needed before the clamp, because NaN compares false with both limits and would pass through
    // it. A finite 5 becomes 2.
    if (!std::isfinite(s)) s = 1.0f;
    if (sensitivity) sensitivity->SetValueWithoutNotify(std::clamp(s, 0.25f, 2.0f));
}

void GamepadSettings::Save() {
    SoundManager::playClick();
    if (swapTriggers) Prefs::SetInt("PadSwapTriggers", swapTriggers->IsOn() ? 1 : 0);
    if (sensitivity) Prefs::SetFloat("PadSteerSensitivity", sensitivity->Value());
}

void GamepadSettings::Update() {
    if (!padName) return;
    const auto& in = Input::State();
    const std::string shown = in.PadPresent() ? "Gamepad: " + in.PadName() : "Tidak ada gamepad";
    // Runs every frame, so the label is written just when the pad's state or name has changed.
    if (padName->text != shown) padName->text = shown;
}

}  // namespace kemudi
