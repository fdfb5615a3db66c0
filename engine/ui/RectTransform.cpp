/*
 * Derives a rect from the parent's rect, the anchors, the pivot and a size, and keeps the
 * transform's local position in step with it. Setters go through Set, which stores the values and
 * calls Apply; Apply computes rect_, moves the transform and repeats this for child rects. The
 * last position written is remembered, so a move made directly on the transform is recognised and
 * taken over as an anchored position. Screen queries map the finished rect through the transform
 * and, where the canvas has one, its event camera.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace kemudi {

namespace {
Vec2 Lerp2(Vec2 a, Vec2 b, Vec2 t) { return a + (b - a) * t; }
bool Finite2(Vec2 v) { return Mathf::IsFinite(v.x) && Mathf::IsFinite(v.y); }

// Where the anchored position is measured from: the pivot's share of the anchor box.
Vec2 AnchorReference(const UiRect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot) {
    // In a parent from 0 to 200, anchors at 0.25 and 0.75 span 50 to 150, and a pivot of 0.5 gives
    // 100.
    const Vec2 pMin{parent.x, parent.y}, pSize{parent.width, parent.height};
    const Vec2 lo = pMin + aMin * pSize, hi = pMin + aMax * pSize;
    return Lerp2(lo, hi, pivot);
}
}  // namespace

UiRect RectTransform::ParentRect() const {
    Transform* parent = transform().Parent();
    if (!parent) {
        const auto& s = Runtime::Current().Get<UiCompositor>().Screen();
        return {0, 0, float(s.width), float(s.height)};
    }
    GameObject& pgo = parent->gameObject();
    // A canvas's rect comes from the screen, so it is right even before the canvas
    // has laid itself out.
    if (auto* c = pgo.GetComponent<Canvas>(); c && c->IsRootCanvas()) return c->RootRect();
    // This is the result of the parent's last Apply, so a parent has to be applied before its
    // children.
    if (auto* p = pgo.GetComponent<RectTransform>()) return p->rect_;
    return {0, 0, 0, 0};
}

Vec2 RectTransform::AnchoredPosition() const {
    const Vec3 local = transform().LocalPosition();
    // The transform was moved by someone else since the last write, so the answer comes from where
    // it is now instead of the stored value.
    if (written_ && (local.x != lastWritten_.x || local.y != lastWritten_.y))
        return Vec2(local) - AnchorReference(ParentRect(), anchorMin_, anchorMax_, pivot_);
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vec2 v) {
    // Passes AnchoredPosition() and not the field, as the other setters do, because Set would
    // otherwise discard a move made on the transform. The position keeps its numbers, so the
    // object shifts with its new reference point.
    Set(v, anchorMax_, pivot_, AnchoredPosition(), sizeDelta_);
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Set(anchorMin_, v, pivot_, AnchoredPosition(), sizeDelta_);
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Set(min, max, pivot_, AnchoredPosition(), sizeDelta_);
}
void RectTransform::SetPivot(Vec2 v) {
    Set(anchorMin_, anchorMax_, v, AnchoredPosition(), sizeDelta_);
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    Set(anchorMin_, anchorMax_, pivot_, v, sizeDelta_);
}
void RectTransform::SetSizeDelta(Vec2 v) {
    Set(anchorMin_, anchorMax_, pivot_, AnchoredPosition(), v);
}

void RectTransform::Set(Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    // Each value is checked alone: a NaN or infinity leaves the previous one in force while the
    // others are still taken.
    if (Finite2(aMin)) anchorMin_ = aMin;
    if (Finite2(aMax)) anchorMax_ = aMax;
    if (Finite2(pivot)) pivot_ = pivot;
    if (Finite2(pos)) anchoredPosition_ = pos;
    if (Finite2(size)) sizeDelta_ = size;
    // The position is ours again: forget a hand-written one.
    lastWritten_ = Vec2(transform().LocalPosition());
    // With lastWritten_ equal to the current position, Apply sees no outside move and uses the
    // position stored above.
    written_ = true;
    Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const UiRect p = ParentRect();
    Vec2 sd = sizeDelta_;
    // sizeDelta is what comes on top of the anchored span: for a width of 250 in a parent of 400
    // with anchors 0 and 0.5, it is 250 - 200 = 50.
    if (axis == Axis::Horizontal)
        sd.x = size - p.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = size - p.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

// The anchor terms cancel out, leaving the distance from the lower anchor corner to the rect's
// lower corner.
Vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + sizeDelta_ * (Vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 offset = v - OffsetMin();
    // Moves the lower corner while the upper one stays. With a centred pivot and an offset of 10,
    // the position gains 5 and the size loses 10.
    Set(anchorMin_, anchorMax_, pivot_, AnchoredPosition() + offset * (Vec2(1.0f) - pivot_),
        sizeDelta_ - offset);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - OffsetMax();
    Set(anchorMin_, anchorMax_, pivot_, AnchoredPosition() + offset * pivot_, sizeDelta_ + offset);
}

UiRect RectTransform::Rect() const { return rect_; }

void RectTransform::GetLocalCorners(Vec3 out[4]) const {
    // The pivot is the local origin, so the corners lie around it, going from lower left to upper
    // left, upper right and lower right.
    const UiRect r = rect_;
    out[0] = {r.x, r.y, 0};
    out[1] = {r.x, r.y + r.height, 0};
    out[2] = {r.x + r.width, r.y + r.height, 0};
    out[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    GetLocalCorners(out);
    const Mat4& m = transform().LocalToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = kemudi::TransformPoint(m, out[i]);
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Walks to the top without stopping at the first hit, so the outermost canvas wins; the
    // object's own counts too.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

namespace {
// The camera a world-space canvas is seen through (null on screen canvases).
const Camera* SeenThrough(const RectTransform& rt) {
    Canvas* c = rt.RootCanvas();
    return c ? c->EventCamera() : nullptr;
}
}  // namespace

UiRect RectTransform::ScreenBounds() const {
    Vec3 c[4];
    GetWorldCorners(c);
    if (const Camera* cam = SeenThrough(*this))
        for (auto& p : c) p = cam->WorldToScreenPoint(p);
    // Taking the extremes of the four corners gives an upright box around a rotated rect as well.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::ScreenCenter() const {
    // Starts from the middle of the rect, as the transform's own position is the pivot.
    const Vec3 local{rect_.x + rect_.width * 0.5f, rect_.y + rect_.height * 0.5f, 0};
    const Vec3 world = kemudi::TransformPoint(transform().LocalToWorldMatrix(), local);
    if (const Camera* cam = SeenThrough(*this)) return Vec2(cam->WorldToScreenPoint(world));
    return Vec2(world);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    return ScreenToLocal(screen, SeenThrough(*this));
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen, const Camera* cam) const {
    const Mat4 inv = transform().WorldToLocalMatrix();
    if (cam) {
        // The camera's ray through the pixel meets the rect's plane (local z = 0).
        const Ray ray = cam->ScreenPointToRay(screen);
        const Vec3 o = kemudi::TransformPoint(inv, ray.origin);
        const Vec3 d = kemudi::TransformVector(inv, ray.direction);
        // The first test also guards the division. The huge result lies far outside a rect of
        // ordinary size, so ContainsScreenPoint reports a miss.
        if (std::abs(d.z) < 1e-9f || -o.z / d.z < 0.0f) return Vec2(1e30f);  // parallel or behind
        const float t = -o.z / d.z;
        return {o.x + d.x * t, o.y + d.y * t};
    }
    // On a screen canvas UI lies in the z = 0 plane; a ray along z meets it where the
    // inverse transform puts the point's x and y.
    return Vec2(kemudi::TransformPoint(inv, Vec3(screen, 0.0f)));
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    // Testing in local space takes rotation and scale into account. The edges are included, so a
    // point on a border shared by two rects is in both.
    const Vec2 p = ScreenToLocal(screen);
    return p.x >= rect_.x && p.x <= rect_.x + rect_.width && p.y >= rect_.y &&
           p.y <= rect_.y + rect_.height;
}

void RectTransform::ForceUpdate() { Apply(); }

void RectTransform::Apply() {
    // Placing the canvas or moving the transform may lead back here; the flag stops that from
    // recursing.
    if (applying_) return;
    applying_ = true;
    Transform& t = transform();
    Canvas* canvas = gameObject().GetComponent<Canvas>();
    if (canvas && canvas->IsRootCanvas()) {
        canvas->PlaceRoot(*this);
    } else {
        const UiRect parent = ParentRect();
        const Vec2 ref = AnchorReference(parent, anchorMin_, anchorMax_, pivot_);
        const Vec3 local = t.LocalPosition();
        // Adopts a position written directly to the transform, which would otherwise be
        // overwritten below. Non-finite ones are not adopted.
        if (written_ && (local.x != lastWritten_.x || local.y != lastWritten_.y) &&
            Mathf::IsFinite(local.x) && Mathf::IsFinite(local.y))
            anchoredPosition_ = Vec2(local) - ref;
        const Vec2 pSize{parent.width, parent.height};
        // Anchors 0 and 1 in a parent of 400 with a sizeDelta of -20 give 380, and a pivot of 0.5
        // puts the left edge at -190.
        const Vec2 size = (anchorMax_ - anchorMin_) * pSize + sizeDelta_;
        rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        const Vec2 pos = ref + anchoredPosition_;
        // Skipped when nothing moved; z is left as it was.
        if (local.x != pos.x || local.y != pos.y) t.SetLocalPosition({pos.x, pos.y, local.z});
        lastWritten_ = pos;
        written_ = true;
    }
    // Comes after rect_ is final, because children read it through ParentRect. A child without a
    // RectTransform ends the walk on its branch.
    for (Transform* child : t.Children())
        if (auto* rt = child->gameObject().GetComponent<RectTransform>()) rt->Apply();
    applying_ = false;
}

void RectTransform::Describe(StateWriter& w) const {
    const Vec2 p = AnchoredPosition();
    w.Field("anchoredPosition", Vec3(p, 0.0f));
    w.Field("sizeDelta", Vec3(sizeDelta_, 0.0f));
}

}  // namespace kemudi
