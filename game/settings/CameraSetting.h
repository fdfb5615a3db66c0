#pragma once
// The view-distance panel: a slider for the main camera's far clip distance, applied at
// once and stored under "farClip" only on the save button.
#include "engine/core/Component.h"

namespace kemudi {

class Camera;
class Slider;
class Text;

class CameraSetting : public Behaviour {
public:
    Ref<Camera> m_MainCamera;
    Ref<Text> farClipText;
    Ref<Slider> farClipSlider;
    float currentFarClip = 0.0f;
    bool initiated = false;
    bool isApplying = false;

    void UI_SetFarClip(float value);
    void UI_SaveSettings();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Apply();
};

}  // namespace kemudi
