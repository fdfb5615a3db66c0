#include "game/input/Setir.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

float Setir::WheelInput(float angle, float limit) {
    if (limit == 0.0f) return 0.0f;
    // Scaled before dividing, so whole and half thousandths stay exact.
    const double scaled = static_cast<double>(angle) * 1000.0 / limit;
    return static_cast<float>(std::nearbyint(scaled) / 1000.0);
}

int Setir::GetAngle() const { return static_cast<int>(std::floor(wheelAngle)); }

void Setir::Start() {
    if (!setir) setir = GetComponent<Image>();  // the wheel sits on its own image
    if (setir) {
        wheelRect = setir->GetComponent<RectTransform>();
        canvasGroup = setir->GetComponent<CanvasGroup>();
        eventTrigger = setir->GetComponent<EventTrigger>();
    }
    if (wheelRect) {
        const Vec3 p = wheelRect->transform().Position();
        wheelCenter = Vec2(p.x, p.y);
    }
    SetAlpha(defaultAlpha);
    if (eventTrigger) {
        // The trigger may outlive the wheel component; a dead wheel ignores the events.
        Ref<Setir> self(this);
        eventTrigger->AddListener(EventTriggerType::PointerDown, [self](PointerEventData& d) {
            if (self) self->OnWheelDown(d);
        });
        eventTrigger->AddListener(EventTriggerType::Drag, [self](PointerEventData& d) {
            if (self) self->OnWheelDrag(d);
        });
        eventTrigger->AddListener(EventTriggerType::EndDrag, [self](PointerEventData& d) {
            if (self) self->OnWheelEndDrag(d);
        });
    }
}

float Setir::TouchAngle() const {
    const Vec2 d = touchPos - wheelCenter;
    return Vector3::Angle(Vec::Up, Vec3(d.x, d.y, 0.0f));
}

void Setir::SetAlpha(float alpha) {
    if (canvasGroup) canvasGroup->alpha = alpha;
}

void Setir::OnWheelDown(PointerEventData& data) {
    data.Use();
    isHold = true;
    touchPos = data.position;
    wheelTempAngle = TouchAngle();
}

void Setir::OnWheelDrag(PointerEventData& data) {
    data.Use();
    touchPos = data.position;
}

void Setir::OnWheelEndDrag(PointerEventData&) { isHold = false; }

float Setir::TiltInput() { return keyboardSteer != 0.0f ? keyboardSteer : Input::Acceleration().x; }

void Setir::Update() {
    if (keyboardSteer != 0.0f) {
        // A steering key takes the wheel from the finger, also from a press that never
        // dragged (which would otherwise hold the wheel until a later drag ends).
        isHold = false;
        SetAlpha(activeAlpha);
        wheelAngle = Mathf::MoveTowards(
            wheelAngle, Mathf::Clamp(keyboardSteer, -1.0f, 1.0f) * maxAngle, keyTurnSpeed);
    } else if (!isHold) {
        SetAlpha(defaultAlpha);
        if (!Mathf::Approximately(wheelAngle, 0.0f)) {
            if (std::fabs(wheelAngle) < std::fabs(wheelFreeSpeed)) {
                wheelAngle = 0.0f;
                return;  // the image follows on the next frame
            }
            wheelAngle += wheelAngle > 0.0f ? -wheelFreeSpeed : wheelFreeSpeed;
        }
    } else if (Interactable) {
        SetAlpha(activeAlpha);
        wheelNewAngle = TouchAngle();
        if (glm::length(touchPos - wheelCenter) > centerDeadZoneRadius) {
            // Clockwise finger motion turns the wheel clockwise on either side of the centre.
            const float delta = wheelNewAngle - wheelTempAngle;
            wheelAngle += touchPos.x > wheelCenter.x ? delta : -delta;
        }
        wheelAngle = Mathf::Clamp(wheelAngle, -maxAngle, maxAngle);
        wheelTempAngle = wheelNewAngle;
    }
    if (wheelRect) wheelRect->transform().SetEulerAngles(Vec3(0.0f, 0.0f, -wheelAngle));
}

void Setir::Describe(StateWriter& w) const {
    w.Field("wheelAngle", wheelAngle);
    w.Field("maxAngle", maxAngle);
    w.Field("isHold", isHold);
    w.Field("Interactable", Interactable);
    w.Field("GetInput", GetInput());
}

}  // namespace kemudi
