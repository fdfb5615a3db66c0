#include "game/settings/CameraSetting.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/settings/SettingsValue.h"

namespace kemudi {

void CameraSetting::Start() {
    m_MainCamera = Camera::Main();
    // Nothing stored yet: the slider's authored distance, not its minimum.
    if (farClipSlider) currentFarClip = farClipSlider->Value();
    if (prefs::FarClip.Has()) {
        const float stored = prefs::FarClip.Get();
        if (std::isfinite(stored))
            currentFarClip = stored;
        else
            Log::Warning("farClip is not a usable view distance; the slider's is kept");
    }
    Apply();
    initiated = true;
}

void CameraSetting::Apply() {
    isApplying = true;
    if (farClipSlider) {
        farClipSlider->SetValue(currentFarClip);
        // The slider's range bounds what the camera gets.
        if (m_MainCamera) m_MainCamera->farClipPlane = farClipSlider->Value();
        if (farClipText) farClipText->text = SettingsValue::Number(farClipSlider->Value());
    }
    isApplying = false;
}

void CameraSetting::UI_SetFarClip(float value) {
    // Ignores the change that Apply itself may cause by setting the slider.
    if (isApplying) return;
    if (m_MainCamera) m_MainCamera->farClipPlane = value;
    if (farClipText) farClipText->text = SettingsValue::Number(value);
}

void CameraSetting::UI_SaveSettings() {
    if (!initiated || !farClipSlider) return;
    prefs::FarClip.Set(farClipSlider->Value());
}

void CameraSetting::Describe(StateWriter& w) const {
    w.Field("farClip", farClipSlider ? farClipSlider->Value() : currentFarClip);
    if (m_MainCamera) w.Field("farClipPlane", m_MainCamera->farClipPlane);
}

}  // namespace kemudi
