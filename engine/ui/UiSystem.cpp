#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

UiSystem::UiSystem() {
    sourceId_ = Runtime::Current().Get<UiCompositor>().AddSource(
        [this](UiDrawList& list, const UiScreen&) {
            Sync();
            Draw(list);
        },
        0);
}

UiSystem::~UiSystem() {
    if (Runtime::Exists())
        if (auto* c = Runtime::Current().Find<UiCompositor>()) c->RemoveSource(sourceId_);
}

const UiScreen& UiSystem::Screen() const { return Runtime::Current().Get<UiCompositor>().Screen(); }

void UiSystem::Register(Canvas& c) {
    for (auto& r : canvases_)
        if (r == &c) return;
    canvases_.push_back(Ref<Canvas>(c));
}

void UiSystem::Unregister(Canvas& c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r == &c; });
}

void UiSystem::Sync() {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Ref<Canvas>& a, const Ref<Canvas>& b) {
                         if (a->IsWorldSpace() != b->IsWorldSpace()) return a->IsWorldSpace();
                         if (a->sortingOrder != b->sortingOrder)
                             return a->sortingOrder < b->sortingOrder;
                         return a->InstanceId() < b->InstanceId();
                     });
    postLayout_.clear();
    for (auto& c : canvases_) {
        if (!c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        c->rectTransform().ForceUpdate();
        LayoutBranch(c->gameObject());
    }
    for (auto* b : postLayout_) b->OnPostLayout();
    items_.clear();
    for (auto& c : canvases_) {
        if (!c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        const Camera* cam = c->EventCamera();
        if (c->IsWorldSpace() && !cam) continue;  // nothing sees it
        CollectBranch(c->gameObject(), 1.0f, true, false, {}, cam);
    }
}

void UiSystem::LayoutBranch(GameObject& go) {
    if (!go.ActiveInHierarchy()) return;
    for (Transform* child : go.transform().Children()) LayoutBranch(child->gameObject());
    for (auto* b : go.GetComponents<UiBehaviour>()) {
        if (!b->IsActiveAndEnabled()) continue;
        b->OnLayout();
        postLayout_.push_back(b);
    }
}

void UiSystem::CollectBranch(GameObject& go, float alpha, bool blocks, bool clipped, UiRect clip,
                             const Camera* camera) {
    if (!go.ActiveInHierarchy()) return;
    for (auto* g : go.GetComponents<CanvasGroup>()) {
        if (!g->Enabled()) continue;
        if (g->ignoreParentGroups) {
            alpha = 1.0f;
            blocks = true;
        }
        alpha *= Mathf::Clamp01(g->alpha);
        blocks = blocks && g->blocksRaycasts;
    }
    for (auto* m : go.GetComponents<RectMask>()) {
        if (!m->Enabled() || camera) continue;
        UiRect r = m->rectTransform().ScreenBounds();
        if (clipped) {
            const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
            const float x1 = std::min(r.x + r.width, clip.x + clip.width);
            const float y1 = std::min(r.y + r.height, clip.y + clip.height);
            r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        clip = r;
        clipped = true;
    }
    for (auto* g : go.GetComponents<Graphic>())
        if (g->IsActiveAndEnabled()) items_.push_back({g, alpha, blocks, clipped, clip, camera});
    for (Transform* child : go.transform().Children())
        CollectBranch(child->gameObject(), alpha, blocks, clipped, clip, camera);
}

void UiSystem::Draw(UiDrawList& out) {
    for (const auto& it : items_) {
        if (it.alpha <= 0.0f) continue;
        if (it.clipped && (it.clip.width <= 0 || it.clip.height <= 0)) continue;
        Graphic* g = it.graphic;
        if (!g->IsActiveAndEnabled()) continue;
        UiPainter painter(out, g->transform().LocalToWorldMatrix(), it.alpha,
                          it.clipped ? &it.clip : nullptr, it.camera);
        g->Paint(painter);
    }
}

UiSystem::Hit UiSystem::Raycast(Vec2 p) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->blocksRaycasts || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (it->clipped &&
            (p.x < it->clip.x || p.y < it->clip.y || p.x > it->clip.x + it->clip.width ||
             p.y > it->clip.y + it->clip.height))
            continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        if (g->HitTest(rt->ScreenToLocal(p))) return {g, &g->gameObject()};
    }
    return {};
}

}  // namespace kemudi
