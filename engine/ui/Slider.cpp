/*
 * Keeps a number within a range and maps it to and from positions along the slider. A press or
 * drag becomes a share t from 0 to 1 in UpdateDrag, passes through SetNormalizedValue and
 * SetValue, and ends in Set, which stores it, moves the visuals and notifies. LateUpdate repeats
 * the clamping and layout, since the range fields are public and can change without a call.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

float Slider::Clamp(float v) const {
    // NaN and infinity become minValue here, so they are never stored. The bounds are then sorted,
    // so a reversed range such as min 10, max 0 still clamps.
    if (!Mathf::IsFinite(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::Value() const { return Clamp(value_); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    const float old = Value();
    value_ = Clamp(v);
    UpdateVisuals();
    // Compared after clamping and rounding, so dragging past an end or within one whole step
    // raises no event. The visuals have already moved when listeners run.
    if (notify && value_ != old) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue, maxValue, t)); }

unsigned Slider::HandledEvents() const {
    return Selectable::HandledEvents() | kUiInitializePotentialDrag | kUiDrag;
}

void Slider::OnPointerDown(PointerEventData& d) {
    Selectable::OnPointerDown(d);
    if (IsInteractable()) UpdateDrag(d);
}

void Slider::OnDrag(PointerEventData& d) {
    if (IsInteractable()) UpdateDrag(d);
}

void Slider::UpdateDrag(const PointerEventData& d) {
    // Positions are measured in the area the handle (or fill) moves in.
    RectTransform* area = &rectTransform();
    // The handle's parent is preferred; the fill's parent is tried only while the area is still
    // the slider's own rect.
    if (RectTransform* h = handleRect.Get(); h && h->transform().Parent())
        if (auto* p = h->transform().Parent()->gameObject().GetComponent<RectTransform>()) area = p;
    if (area == &rectTransform())
        if (RectTransform* f = fillRect.Get(); f && f->transform().Parent())
            if (auto* p = f->transform().Parent()->gameObject().GetComponent<RectTransform>())
                area = p;
    const UiRect r = area->Rect();
    const Vec2 local = area->ScreenToLocal(d.position);
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float len = horizontal ? r.width : r.height;
    if (len <= 0) return;
    // With r.x = -50, a width of 200 and local.x = 0, t is 0.25; right to left makes it 0.75.
    float t = horizontal ? (local.x - r.x) / len : (local.y - r.y) / len;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(Mathf::Clamp01(t));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        Vec2 lo = f->AnchorMin(), hi = f->AnchorMax();
        lo[axis] = reverse ? 1.0f - t : 0.0f;
        hi[axis] = reverse ? 1.0f : t;
        // Only the sliding axis is changed, and anchors are set only when they differ, because
        // this runs each LateUpdate.
        if (lo != f->AnchorMin() || hi != f->AnchorMax()) f->SetAnchors(lo, hi);
    }
    if (RectTransform* h = handleRect.Get()) {
        Vec2 lo = h->AnchorMin(), hi = h->AnchorMax();
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        if (lo != h->AnchorMin() || hi != h->AnchorMax()) h->SetAnchors(lo, hi);
    }
}

void Slider::LateUpdate() {
    // The range may have been changed by hand; keep value and visuals inside it.
    value_ = Value();
    UpdateVisuals();
    Selectable::LateUpdate();
}

void Slider::Describe(StateWriter& w) const {
    Selectable::Describe(w);
    w.Field("value", Value());
    w.Field("minValue", minValue);
    w.Field("maxValue", maxValue);
}

}  // namespace kemudi
