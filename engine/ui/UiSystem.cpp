/*
 * Turns the canvases into flat arrays once, lays them out only when something the layout reads has
 * changed, and produces the list that both drawing and raycasts use. The compositor's callback
 * runs Sync and then Draw: Sync orders the canvases, rebuilds the arrays after a structure change,
 * runs a layout pass if needed and refills `items_`. Draw walks that list from back to front and
 * Raycast from front to back, so what is seen on top is also hit first. The arrays hold raw
 * pointers that are good only for the structure version they were built for, so Sync has to come
 * before either.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kemudi {

namespace {
// World-space canvases come first and so lie under the screen ones, then lower sorting orders. The
// instance id settles ties, which keeps the order the same from frame to frame. Both refs are
// dereferenced, so dead ones must be gone before sorting.
bool DrawsBefore(const Ref<Canvas>& a, const Ref<Canvas>& b) {
    if (a->IsWorldSpace() != b->IsWorldSpace()) return a->IsWorldSpace();
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->InstanceId() < b->InstanceId();
}

// FNV-1a over pointers and indices: which objects and components the trees hold.
struct Shape {
    std::uint64_t h = 1469598103934665603ull;
    // Takes the value in byte by byte, lowest first. The multiply in each round makes the order
    // count, so swapping two siblings changes the result as well as adding one does.
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xff)) * 1099511628211ull;
    }
    void Add(const void* p) { Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
};
}  // namespace

UiSystem::UiSystem() {
    // The callback holds `this`, so the source must not outlive the system; the destructor removes
    // it by the id kept here.
    sourceId_ = Runtime::Current().Get<UiCompositor>().AddSource(
        [this](UiDrawList& list, const UiScreen&) {
            Sync();
            Draw(list);
        },
        0);
}

UiSystem::~UiSystem() {
    // At shutdown the runtime or the compositor may be gone already, and then there is nothing to
    // remove.
    if (Runtime::Exists())
        if (auto* c = Runtime::Current().Find<UiCompositor>()) c->RemoveSource(sourceId_);
}

const UiScreen& UiSystem::Screen() const { return Runtime::Current().Get<UiCompositor>().Screen(); }

void UiSystem::Register(Canvas& c) {
    // Registering a canvas twice has no effect. New ones go to the end, and Sync puts them in
    // order.
    for (auto& r : canvases_)
        if (r == &c) return;
    canvases_.push_back(Ref<Canvas>(c));
    canvasesChanged_ = true;
}

void UiSystem::Unregister(Canvas& c) {
    // Dead refs are dropped on the same occasion. The flag forces a rebuild, so no tree keeps
    // pointing at the canvas that left.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r == &c; });
    canvasesChanged_ = true;
}

void UiSystem::Sync() {
    if (std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; })) canvasesChanged_ = true;
    // Stable, and with a handful of canvases no buffer is worth allocating.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && DrawsBefore(canvases_[j], canvases_[j - 1]); --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    // Comes after the sort, because Rebuild lays the trees out in canvas order.
    if (canvasesChanged_ || Runtime::Current().StructureVersion() != builtFor_) Rebuild();

    ReadInputs(now_);
    if (!isSettled_ || now_.words != settled_.words) {
        // The layout counts as settled only once a pass leaves its own inputs unchanged. If a
        // fitter grows a rect in frame 1, the words before and after differ; frame 2 runs another
        // pass, finds them equal and settles; frame 3 skips the pass.
        LayoutPass();
        bool same = true;
        // The arrays are out of date now, so they are rebuilt before ReadInputs goes through them,
        // and the new parts get their pass in the next Sync.
        if (Runtime::Current().StructureVersion() != builtFor_) {  // the pass added something
            Rebuild();
            same = false;
        }
        ReadInputs(settled_);
        isSettled_ = same && settled_.words == now_.words;
    }

    // Refilled on each Sync, even when the layout was skipped, since group alpha, raycast blocking
    // and the camera can change without being layout inputs.
    items_.clear();
    for (auto& c : canvases_) {
        const Tree* tree = TreeOf(*c);
        if (!tree) continue;
        const Camera* cam = c->EventCamera();
        if (c->IsWorldSpace() && !cam) continue;  // nothing sees it
        Collect(*tree, cam);
    }
}

// ---------------------------------------------------------------- the trees

void UiSystem::Rebuild() {
    builtFor_ = Runtime::Current().StructureVersion();
    canvasesChanged_ = false;
    trees_.clear();
    nodes_.clear();
    groups_.clear();
    masks_.clear();
    graphics_.clear();
    graphicRects_.clear();
    layoutOrder_.clear();
    layoutRead_.clear();
    rects_.clear();
    inGroup_.clear();
    elements_.clear();
    for (auto& c : canvases_) {
        // A nested canvas is reached by the walk from its root, so a tree of its own would list
        // its objects twice.
        if (!c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        Tree t;
        t.canvas = c.Get();
        // Each tree owns a half-open range of the shared arrays: nodes0 up to but not including
        // nodes1, and the same for the layout order.
        t.nodes0 = std::uint32_t(nodes_.size());
        AddNodes(c->gameObject(), -1);
        t.nodes1 = std::uint32_t(nodes_.size());
        t.layout0 = std::uint32_t(layoutOrder_.size());
        AddLayoutOrder(c->gameObject());
        t.layout1 = std::uint32_t(layoutOrder_.size());
        AddRects(c->gameObject());
        trees_.push_back(t);
    }
    inherited_.resize(nodes_.size());
    // Sums up which objects and components the trees hold, for ReadInputs. When the structure
    // version moves for something outside the canvases, the rebuild gives the same shape and no
    // layout pass follows.
    Shape shape;
    for (const Tree& t : trees_) {
        shape.Add(t.canvas);
        shape.Add(std::uint64_t(t.layout1 - t.layout0));
    }
    for (const Node& n : nodes_) shape.Add(n.go);  // the active objects
    for (const auto* r : rects_) shape.Add(r);
    for (const auto* e : elements_) shape.Add(e);
    for (const auto* b : layoutOrder_) shape.Add(b);
    shape_ = shape.h;
}

// Lists the object before its children, so a parent's index is always lower than its child's and
// Collect can pass state down in one sweep. An inactive object leaves out its whole subtree.
void UiSystem::AddNodes(GameObject& go, int parent) {
    if (!go.ActiveInHierarchy()) return;
    const int index = int(nodes_.size());
    Node n;
    n.go = &go;
    n.parent = parent;
    n.groups0 = std::uint32_t(groups_.size());
    go.ForEachComponent<CanvasGroup>([&](CanvasGroup& g) { groups_.push_back(&g); });
    n.groups1 = std::uint32_t(groups_.size());
    n.masks0 = std::uint32_t(masks_.size());
    go.ForEachComponent<RectMask>([&](RectMask& m) { masks_.push_back(&m); });
    n.masks1 = std::uint32_t(masks_.size());
    n.graphics0 = std::uint32_t(graphics_.size());
    // May be null; the graphic is then still drawn, but Raycast passes over it.
    RectTransform* rect = go.GetComponent<RectTransform>();
    go.ForEachComponent<Graphic>([&](Graphic& g) {
        graphics_.push_back(&g);
        graphicRects_.push_back(rect);
    });
    n.graphics1 = std::uint32_t(graphics_.size());
    nodes_.push_back(n);
    for (Transform* child : go.transform().Children()) AddNodes(child->gameObject(), index);
}

// The mirror of AddNodes: children go in before their parent, so a group or fitter runs after the
// contents it measures.
void UiSystem::AddLayoutOrder(GameObject& go) {
    if (!go.ActiveInHierarchy()) return;
    for (Transform* child : go.transform().Children()) AddLayoutOrder(child->gameObject());
    // A text's size counts only where a fitter or its parent's group asks for it.
    const Transform* parent = go.transform().Parent();
    const bool sized = go.GetComponent<ContentSizeFitter>() ||
                       (parent && parent->gameObject().GetComponent<LayoutGroup>());
    go.ForEachComponent<UiBehaviour>([&](UiBehaviour& b) {
        layoutOrder_.push_back(&b);
        // Runs parallel to `layoutOrder_`. A free-standing text gets false, so a counter that
        // changes its string each frame does not cause a pass each frame.
        layoutRead_.push_back(sized || !dynamic_cast<Text*>(&b));
    });
}

// Rect transforms are laid out whether their objects are active or not.
void UiSystem::AddRects(GameObject& go) {
    const Transform* parent = go.transform().Parent();
    // Makes ReadInputs watch the anchored position as well, so that a child moved out of its
    // group's arrangement brings on a pass.
    const bool inGroup = parent && parent->gameObject().GetComponent<LayoutGroup>();
    go.ForEachComponent<RectTransform>([&](RectTransform& r) {
        rects_.push_back(&r);
        inGroup_.push_back(inGroup);
    });
    go.ForEachComponent<LayoutElement>([&](LayoutElement& e) { elements_.push_back(&e); });
    for (Transform* child : go.transform().Children()) AddRects(child->gameObject());
}

// Null for a canvas that was nested, inactive or disabled at the last rebuild. Callers go through
// `canvases_` and look the tree up here because a changed sorting order reorders the canvases
// without rebuilding `trees_`.
const UiSystem::Tree* UiSystem::TreeOf(const Canvas& c) const {
    for (const Tree& t : trees_)
        if (t.canvas == &c) return &t;
    return nullptr;
}

// ---------------------------------------------------------------- layout

void UiSystem::ReadInputs(LayoutInputs& in) const {
    in.Clear();
    in.Wide(shape_);
    const UiScreen& s = Screen();
    in.Word(std::uint32_t(s.width));
    in.Word(std::uint32_t(s.height));
    for (auto& c : canvases_) {  // in pass order
        if (!TreeOf(*c)) continue;
        in.Pointer(c.Get());
        // Both modes share a word, the scale mode from bit 8 up: modes 1 and 2 give 1 | 2 << 8 =
        // 513.
        in.Word(std::uint32_t(c->renderMode) | std::uint32_t(c->scaleMode) << 8);
        in.Vec(c->referenceResolution);
        in.Float(c->matchWidthOrHeight);
        in.Float(c->constantScaleFactor);
        const Vec3 p = c->transform().Position(), sc = c->transform().LossyScale();
        for (float v : {p.x, p.y, p.z, sc.x, sc.y, sc.z}) in.Float(v);
    }
    // A rect moved through its setters is laid out already, and a turned or scaled one
    // lays out alike (what reads world poses adds them itself); a position written
    // straight to the transform is taken over by a pass, and a layout group's child
    // is put back where the group wants it.
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const RectTransform* r = rects_[i];
        in.Vec(r->anchorMin_);
        in.Vec(r->anchorMax_);
        in.Vec(r->pivot_);
        in.Vec(r->sizeDelta_);
        for (float v : {r->rect_.x, r->rect_.y, r->rect_.width, r->rect_.height}) in.Float(v);
        const Vec3 p = r->transform().LocalPosition();
        // The word is 1 while the transform's x or y differs from what the rect last wrote there.
        // A change of z alone does not count.
        in.Word(r->written_ && (p.x != r->lastWritten_.x || p.y != r->lastWritten_.y));
        if (inGroup_[i]) in.Vec(r->anchoredPosition_);
    }
    for (const LayoutElement* e : elements_) {
        in.Word(e->Enabled() | e->ignoreLayout << 1);
        for (float v : {e->preferredWidth, e->preferredHeight, e->flexibleWidth, e->flexibleHeight})
            in.Float(v);
    }
    for (std::size_t i = 0; i < layoutOrder_.size(); ++i) {
        const UiBehaviour* b = layoutOrder_[i];
        // Recorded for texts that are otherwise not read too, so switching any behaviour on or off
        // brings on a pass.
        in.Word(b->IsActiveAndEnabled());
        if (layoutRead_[i]) b->AddLayoutInputs(in);
    }
}

void UiSystem::LayoutPass() {
    ++layoutPasses_;
    postLayout_.clear();
    for (auto& c : canvases_) {
        const Tree* tree = TreeOf(*c);
        if (!tree) continue;
        // The canvas rect comes first, as everything below is laid out inside it.
        c->rectTransform().ForceUpdate();
        for (std::uint32_t i = tree->layout0; i < tree->layout1; ++i) {
            UiBehaviour* b = layoutOrder_[i];
            // Asked at this point and not beforehand, since an earlier OnLayout in the same pass
            // may have switched this one off.
            if (!b->IsActiveAndEnabled()) continue;
            b->OnLayout();
            postLayout_.push_back(b);
        }
    }
    // Waits until every canvas is laid out, and reaches just the behaviours whose OnLayout ran.
    for (auto* b : postLayout_) b->OnPostLayout();
}

// ---------------------------------------------------------------- drawing

void UiSystem::Collect(const Tree& tree, const Camera* camera) {
    for (std::uint32_t i = tree.nodes0; i < tree.nodes1; ++i) {
        const Node& n = nodes_[i];
        // A root starts opaque, blocking and unclipped; other nodes start from their parent's
        // finished state, which is already stored because parents come first.
        Inherited s = n.parent < 0 ? Inherited{1.0f, true, false, {}} : inherited_[n.parent];
        for (std::uint32_t k = n.groups0; k < n.groups1; ++k) {
            const CanvasGroup* g = groups_[k];
            if (!g->Enabled()) continue;
            // Drops what came from above before this group's own values apply: under a parent at
            // 0.5, a group at 0.8 gives 0.4, or 0.8 when it ignores parents. The clip is kept
            // either way.
            if (g->ignoreParentGroups) {
                s.alpha = 1.0f;
                s.blocks = true;
            }
            s.alpha *= Mathf::Clamp01(g->alpha);
            s.blocks = s.blocks && g->blocksRaycasts;
        }
        for (std::uint32_t k = n.masks0; k < n.masks1; ++k) {
            const RectMask* m = masks_[k];
            // The clip is an upright rectangle on the screen, so masks are left out for canvases
            // seen through a camera.
            if (!m->Enabled() || camera) continue;
            UiRect r = m->rectTransform().ScreenBounds();
            if (s.clipped) {
                const float x0 = std::max(r.x, s.clip.x), y0 = std::max(r.y, s.clip.y);
                const float x1 = std::min(r.x + r.width, s.clip.x + s.clip.width);
                const float y1 = std::min(r.y + r.height, s.clip.y + s.clip.height);
                // Nested masks clip to their overlap: 0 to 100 with 80 to 150 leaves x = 80 and
                // width 20. Masks that do not meet would give a negative width, which is held at 0
                // and hides everything below them.
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            s.clip = r;
            s.clipped = true;
        }
        for (std::uint32_t k = n.graphics0; k < n.graphics1; ++k) {
            Graphic* g = graphics_[k];
            if (g->IsActiveAndEnabled())
                items_.push_back(
                    {g, s.alpha, s.blocks, s.clipped, s.clip, camera, graphicRects_[k]});
        }
        // Stored after this object's own groups and masks, so they apply to its children too.
        inherited_[i] = s;
    }
}

void UiSystem::Draw(UiDrawList& out) {
    for (const auto& it : items_) {
        // Skipped for drawing only: the item stays in the list, and Raycast does not look at
        // alpha, so a faded-out group takes presses until `blocksRaycasts` is off.
        if (it.alpha <= 0.0f) continue;
        if (it.clipped && (it.clip.width <= 0 || it.clip.height <= 0)) continue;
        Graphic* g = it.graphic;
        // Asked again because the graphic may have been switched off since Sync listed it.
        if (!g->IsActiveAndEnabled()) continue;
        UiPainter painter(out, g->transform().LocalToWorldMatrix(), it.alpha,
                          it.clipped ? &it.clip : nullptr, it.camera);
        g->Paint(painter);
    }
}

UiSystem::Hit UiSystem::Raycast(Vec2 p) const {
    // Goes from the last drawn to the first, so the first graphic that passes the tests is the
    // top-most one. Points on the clip's edges count as inside, and a miss gives an empty Hit.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->blocksRaycasts || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (it->clipped &&
            (p.x < it->clip.x || p.y < it->clip.y || p.x > it->clip.x + it->clip.width ||
             p.y > it->clip.y + it->clip.height))
            continue;
        if (!it->rect) continue;
        if (g->HitTest(it->rect->ScreenToLocal(p, it->camera))) return {g, &g->gameObject()};
    }
    return {};
}

}  // namespace kemudi
