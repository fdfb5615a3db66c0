#pragma once
// The gamepad panel: which pad is connected, the trigger swap and the steering
// sensitivity, loaded when shown and written on its save button.
#include "engine/core/Component.h"

namespace kemudi {

class Slider;
class Text;
class Toggle;

class GamepadSettings : public Behaviour {
public:
    Ref<Text> padName;
    Ref<Toggle> swapTriggers;
    Ref<Slider> sensitivity;  // 0.25..2

    void Load();
    void Save();

protected:
    void OnEnable() override { Load(); }
    void Update() override;
};

}  // namespace kemudi
