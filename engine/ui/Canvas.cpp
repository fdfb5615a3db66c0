/*
 * Works out how canvas units map to screen pixels and writes the result onto the canvas's own
 * RectTransform. ScaleFactor feeds RootRect, and PlaceRoot uses both to overwrite a screen
 * canvas's anchors, size, position and scale; a world-space canvas keeps its transform and only
 * has its rect set. Enabling registers the canvas with UiSystem, and disabling takes it out again.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace kemudi {

Camera* Canvas::EventCamera() const {
    if (!IsWorldSpace()) return nullptr;
    if (Camera* c = worldCamera.Get()) return c;
    return Camera::Main();
}

float Canvas::ScaleFactor() const {
    if (IsWorldSpace()) return 1.0f;
    const auto& s = Runtime::Current().Get<UiCompositor>().Screen();
    float f = 1.0f;
    if (scaleMode == ScaleMode::ConstantPixelSize) {
        f = constantScaleFactor;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && s.width > 0 &&
               s.height > 0) {
        // Blend the two axes' ratios in log space, so halving one and doubling the
        // other at a match of 0.5 keeps the scale at 1.
        const float lw = std::log2(s.width / referenceResolution.x);
        const float lh = std::log2(s.height / referenceResolution.y);
        // A 2560x720 screen against 1280x720 gives lw 1 and lh 0, so a match of 0.5 yields 2^0.5,
        // about 1.41.
        const float m = Mathf::Clamp01(matchWidthOrHeight);
        f = std::exp2(lw + (lh - lw) * m);
    }
    // RootRect divides by this, so a zero, negative, tiny or non-finite factor becomes 1.
    return Mathf::IsFinite(f) && f > 1e-4f ? f : 1.0f;
}

UiRect Canvas::RootRect() const {
    if (IsWorldSpace()) {
        const RectTransform& rt = rectTransform();
        const Vec2 size = rt.SizeDelta(), pivot = rt.Pivot();
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    const auto& s = Runtime::Current().Get<UiCompositor>().Screen();
    const float f = ScaleFactor();
    const float w = s.width / f, h = s.height / f;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// Adds the component when it is missing, so even this const getter can change the object.
RectTransform& Canvas::rectTransform() const {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = &gameObject().AddComponent<RectTransform>();
    return *rt;
}

void Canvas::PlaceRoot(RectTransform& rt) {
    if (IsWorldSpace()) {
        // Placed in the scene by its transform; only its rect is ours.
        rt.rect_ = RootRect();
        rt.lastWritten_ = Vec2(transform().LocalPosition());
        rt.written_ = true;
        return;
    }
    const auto& s = Runtime::Current().Get<UiCompositor>().Screen();
    const float f = ScaleFactor();
    const UiRect r = RootRect();
    // Position is in pixels but size in canvas units: a 2560x1440 screen with the default settings
    // has f = 2, a size of 1280x720 and a centre at (1280, 720).
    rt.anchorMin_ = rt.anchorMax_ = Vec2(0.0f);
    rt.pivot_ = Vec2(0.5f);
    rt.sizeDelta_ = {r.width, r.height};
    rt.anchoredPosition_ = {s.width * 0.5f, s.height * 0.5f};
    rt.rect_ = r;
    Transform& t = transform();
    const Vec3 centre{s.width * 0.5f, s.height * 0.5f, 0.0f};
    if (t.Position() != centre) t.SetPosition(centre);
    if (t.LocalScale() != Vec3(f, f, 1.0f)) t.SetLocalScale({f, f, 1.0f});
    // Read back rather than taken from `centre`, since the local position differs from it under a
    // moved or scaled parent.
    rt.lastWritten_ = Vec2(t.LocalPosition());
    rt.written_ = true;
}

void Canvas::Awake() { rectTransform().ForceUpdate(); }

void Canvas::OnEnable() {
    Runtime::Current().Get<UiSystem>().Register(*this);
    EventSystem::Current();  // a canvas takes pointers from its first frame
    rectTransform().ForceUpdate();
}

void Canvas::OnDisable() {
    if (auto* ui = Runtime::Current().Find<UiSystem>()) ui->Unregister(*this);
}

void Canvas::Describe(StateWriter& w) const { w.Field("sortingOrder", sortingOrder); }

}  // namespace kemudi
