#pragma once
// The on-screen steering wheel: an image turned with one finger, up to one and a half
// turns either way. Its angle is class-wide, so the driving input and the driver camera
// read it without a reference; a released wheel returns to the centre a fixed step per
// frame.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/input/GameInput.h"

namespace kemudi {

class Image;
class RectTransform;
class CanvasGroup;
class EventTrigger;
struct PointerEventData;

class Setir : public Behaviour {
public:
    Ref<Image> setir;  // the wheel image; carries an event trigger and a canvas group

    static inline float maxAngle = 540.0f;  // degrees either way
    static inline float wheelAngle = 0.0f;  // degrees, positive clockwise (steer right)

    float wheelFreeSpeed = 40.0f;       // degrees per frame back toward 0 when released
    float centerDeadZoneRadius = 5.0f;  // screen pixels around the centre that do not turn
    float defaultAlpha = 0.5f;
    float activeAlpha = 1.0f;
    bool Interactable = true;

    Ref<RectTransform> wheelRect;
    Ref<CanvasGroup> canvasGroup;
    float wheelTempAngle = 0.0f;
    float wheelNewAngle = 0.0f;
    bool isHold = false;
    Vec2 wheelCenter{0.0f};
    Vec2 touchPos{0.0f};
    Ref<EventTrigger> eventTrigger;

    // Desktop keys turn the same wheel (-1 left, 0 none, +1 right), so the wheel stays
    // the one steering source; a held key takes the wheel from a touch. The hub's value.
    static inline float& keyboardSteer = GameInput::targets.keySteer;
    float keyTurnSpeed = 20.0f;  // degrees per frame while a steering key is held

    // wheelAngle / maxAngle to three decimals, halves to the even neighbour: -1..1.
    static float GetInput() { return WheelInput(wheelAngle, maxAngle); }
    static float WheelInput(float angle, float limit);
    // The tilt steering value: the accelerometer's x, or a held steering key's -1 / +1
    // (the only way to steer by tilt on a desktop, which has no sensor).
    static float TiltInput();
    // The angle rounded down to whole degrees.
    int GetAngle() const;
    bool isPressed() const { return isHold; }

    // The wheel image's pointer listeners.
    void OnWheelDown(PointerEventData& data);
    void OnWheelDrag(PointerEventData& data);
    void OnWheelEndDrag(PointerEventData& data);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    float TouchAngle() const;
    void SetAlpha(float alpha);
};

}  // namespace kemudi
