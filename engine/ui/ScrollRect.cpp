/*
 * Scrolls by shifting the content's anchored position and measuring the result in the view's local
 * units. Drag, wheel, glide and position setters all end in MoveContent, which converts units,
 * optionally clamps, and reports a changed normalized position. Drags derive a velocity that
 * LateUpdate then decays. A position set from code is applied at once and also kept in pending_,
 * so that OnPostLayout can repeat it against the new layout before clamping; a drag or wheel step
 * cancels it.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

RectTransform& ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return *v;
    return rectTransform();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const UiRect r = View().Rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// Without content this equals the view, so nothing counts as hidden. Rotated content is measured
// by the box around its four corners.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.Get();
    if (!c) return ViewBounds();
    Vec3 w[4];
    c->GetWorldCorners(w);
    Bounds b{Vec2(1e30f), Vec2(-1e30f)};
    for (auto& p : w) {
        const Vec2 l = View().ScreenToLocal(Vec2(p));
        b.min = glm::min(b.min, l);
        b.max = glm::max(b.max, l);
    }
    return b;
}

// The hidden length is what the view cannot show. With content 300 high, a view of 100 and the
// content's bottom 50 below the view's, this is 50 / 200 = 0.25. Values outside 0 to 1 occur when
// unclamped content is moved past an edge.
float ScrollRect::Normalized(int axis) const {
    const Bounds v = ViewBounds(), c = ContentBounds();
    const float hidden = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
    // When the content fits there is nothing to divide by, so the result is one end or the other.
    if (hidden <= 1e-4f) return v.min[axis] > c.min[axis] + 1e-4f ? 1.0f : 0.0f;
    return (v.min[axis] - c.min[axis]) / hidden;
}

void ScrollRect::SetNormalized(int axis, float t) {
    if (!Mathf::IsFinite(t)) return;
    pending_[axis] = t;  // again after this frame's layout, when the content may have grown
    const Bounds v = ViewBounds(), c = ContentBounds();
    const float hidden = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
    if (hidden <= 0) return;
    // With the view's bottom at 0 and 200 hidden, t = 0.25 puts the content's bottom at -50; t = 1
    // lines up the top edges.
    const float target = v.min[axis] - t * hidden;
    Vec2 off(0.0f);
    off[axis] = target - c.min[axis];
    MoveContent(off, false);
}

float ScrollRect::VerticalNormalizedPosition() const { return Normalized(1); }
float ScrollRect::HorizontalNormalizedPosition() const { return Normalized(0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }

// Returns the shift that closes a gap between content and view. For a view from 0 to 100 and
// content from 20 to 320 it is -20. Axes that do not scroll are left alone.
Vec2 ScrollRect::ClampOffset() const {
    const Bounds v = ViewBounds(), c = ContentBounds();
    Vec2 off(0.0f);
    for (int a = 0; a < 2; ++a) {
        const float cs = c.max[a] - c.min[a], vs = v.max[a] - v.min[a];
        if (cs <= vs) {
            // Content smaller than the view sits at its top (or left) edge.
            off[a] = a == 1 ? v.max[a] - c.max[a] : v.min[a] - c.min[a];
        } else if (c.min[a] > v.min[a]) {
            off[a] = v.min[a] - c.min[a];
        } else if (c.max[a] < v.max[a]) {
            off[a] = v.max[a] - c.max[a];
        }
    }
    if (!horizontal) off.x = 0;
    if (!vertical) off.y = 0;
    return off;
}

void ScrollRect::MoveContent(Vec2 off, bool clamp) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vec2 before = NormalizedPosition();
    // Viewport units to the content's parent units.
    const Vec3 vs = View().transform().LossyScale();
    Vec3 ps{1.0f};
    if (Transform* p = c->transform().Parent()) ps = p->LossyScale();
    // A view scale of 2 under a parent scale of 1 turns an offset of 10 into 20. A parent scale
    // near zero falls back to 1 to avoid the division.
    const Vec2 k{std::abs(ps.x) > 1e-6f ? vs.x / ps.x : 1.0f,
                 std::abs(ps.y) > 1e-6f ? vs.y / ps.y : 1.0f};
    if (off.x != 0 || off.y != 0) c->SetAnchoredPosition(c->AnchoredPosition() + off * k);
    if (clamp && movementType == MovementType::Clamped) {
        // Measured after the move above, so it corrects the new position. Speed is dropped just on
        // the axis that hit an edge.
        const Vec2 fix = ClampOffset();
        if (fix.x != 0 || fix.y != 0) {
            c->SetAnchoredPosition(c->AnchoredPosition() + fix * k);
            if (fix.x != 0) velocity.x = 0;
            if (fix.y != 0) velocity.y = 0;
        }
    }
    const Vec2 after = NormalizedPosition();
    // Comes last so that handlers see the final, clamped position.
    if (after != before) onValueChanged.Invoke(after);
}

unsigned ScrollRect::HandledEvents() const {
    return kUiInitializePotentialDrag | kUiBeginDrag | kUiDrag | kUiEndDrag | kUiScroll;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = Vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& d) {
    if (!content) return;
    dragging_ = true;
    pointerStart_ = View().ScreenToLocal(d.position);
    contentStart_ = ContentBounds().min;
    lastContentPos_ = contentStart_;
    // Drops a waiting position, which OnPostLayout would otherwise apply over the drag.
    pending_[0] = pending_[1] = -1.0f;
}

void ScrollRect::OnDrag(PointerEventData& d) {
    if (!dragging_ || !content) return;
    Vec2 offset = View().ScreenToLocal(d.position) - pointerStart_;
    if (!horizontal) offset.x = 0;
    if (!vertical) offset.y = 0;
    // The target is worked out from the start of the drag, not from the last event, so clamped
    // movement adds no drift and the content meets the pointer again when it returns.
    const Vec2 target = contentStart_ + offset;
    MoveContent(target - ContentBounds().min, true);
    const float dt = Time::UnscaledDeltaTime();
    const Vec2 now = ContentBounds().min;
    // Averages the old speed with the one just measured, which evens out jerky events. The
    // content's real movement is used, so pushing against an edge builds up no speed.
    if (dt > 0) velocity = glm::mix(velocity, (now - lastContentPos_) / dt, 0.5f);
    lastContentPos_ = now;
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity = Vec2(0.0f);
}

void ScrollRect::OnScroll(PointerEventData& d) {
    Vec2 delta = d.scrollDelta * scrollSensitivity;
    // The wheel turned up shows what is above: the content moves down.
    delta.y = -delta.y;
    // Lets a sideways wheel movement scroll a view that is vertical only.
    if (vertical && !horizontal && delta.y == 0) std::swap(delta.x, delta.y);
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    velocity = Vec2(0.0f);
    pending_[0] = pending_[1] = -1.0f;
    MoveContent(delta, true);
}

void ScrollRect::LateUpdate() {
    if (dragging_ || !content) return;
    const float dt = Time::UnscaledDeltaTime();
    if (inertia && (velocity.x != 0 || velocity.y != 0) && dt > 0) {
        // The power makes the decay independent of frame rate: at 0.135, a speed of 1000 falls to
        // 135 after one second however many frames that took.
        velocity *= std::pow(decelerationRate, dt);
        if (std::abs(velocity.x) < 1) velocity.x = 0;
        if (std::abs(velocity.y) < 1) velocity.y = 0;
        Vec2 v = velocity;
        if (!horizontal) v.x = 0;
        if (!vertical) v.y = 0;
        MoveContent(v * dt, true);
    }
}

void ScrollRect::OnPostLayout() {
    if (!content) return;
    for (int a = 0; a < 2; ++a)
        if (pending_[a] >= 0.0f) {
            const float t = pending_[a];
            SetNormalized(a, t);
            // SetNormalized stores the value again, so it has to be cleared after the call or it
            // would repeat after each layout.
            pending_[a] = -1.0f;
        }
    // A zero move still clamps, which pulls the content back after a layout changed its size.
    if (!dragging_) MoveContent(Vec2(0.0f), true);
}

// Feeds in what OnPostLayout's result depends on; a new setting that affects clamping belongs here
// too. The flags take separate bits, with the movement type from bit 3 up.
void ScrollRect::AddLayoutInputs(LayoutInputs& in) const {
    in.Pointer(content.Get());
    in.Pointer(viewport.Get());
    in.Word(horizontal | vertical << 1 | dragging_ << 2 |
            static_cast<std::uint32_t>(movementType) << 3);
    in.Float(pending_[0]);
    in.Float(pending_[1]);
    // Clamping compares world rectangles.
    Vec3 corners[4];
    for (const RectTransform* r : {&View(), content.Get()}) {
        if (!r) continue;
        r->GetWorldCorners(corners);
        for (const Vec3& c : corners) in.Vec(Vec2(c));
        // These are the two scales MoveContent divides: the view's own and that of the content's
        // parent.
        const Transform* t = r == content.Get() ? r->transform().Parent() : &r->transform();
        if (t) in.Vec(Vec2(t->LossyScale()));
    }
}

void ScrollRect::Describe(StateWriter& w) const {
    w.Field("verticalNormalizedPosition", VerticalNormalizedPosition());
}

}  // namespace kemudi
