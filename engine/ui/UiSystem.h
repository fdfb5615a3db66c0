#pragma once
// The UI service: keeps the enabled canvases, lays them out, lists their graphics in
// draw order and paints them into the renderer's 2D layer each frame. The event system
// asks it what is under a pointer.
//
// Draw order: world-space canvases first, then screen canvases, each by ascending sort
// order (ties: creation order); inside a canvas depth-first in child order, parents
// before children. Hits go the other way: the last-drawn graphic under a point wins.
//
// Layout runs only when something it reads changed: the screen, a canvas's settings,
// a rect transform, a transform's local pose, what the layout components and texts
// report (AddLayoutInputs), and which objects and components are there and active.
// A pass that changes something is followed by another on the next sync, until one
// changes nothing, as a layout can take more than one pass to settle.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/UiBehaviour.h"

namespace kemudi {

class Camera;
class Canvas;
class CanvasGroup;
class Graphic;
class GameObject;
class LayoutElement;
class RectMask;
class RectTransform;

class UiSystem : public Service {
public:
    UiSystem();
    ~UiSystem() override;

    const UiScreen& Screen() const;

    // Lays the canvases out when something changed and refreshes the draw list of
    // graphics. Cheap enough to call again when something moved.
    void Sync();
    // Paints every canvas (after a Sync).
    void Draw(UiDrawList& out);

    struct Hit {
        Graphic* graphic = nullptr;
        GameObject* gameObject = nullptr;
    };
    // The top-most graphic under a screen point that takes pointers (after a Sync).
    Hit Raycast(Vec2 screen) const;

    struct DrawItem {
        Graphic* graphic = nullptr;
        float alpha = 1.0f;
        bool blocksRaycasts = true;
        bool clipped = false;
        UiRect clip;
        const Camera* camera = nullptr;  // world-space canvases
        RectTransform* rect = nullptr;   // the graphic's
    };
    // This frame's graphics in draw order (valid until objects change).
    const std::vector<DrawItem>& Items() const { return items_; }
    // Layout passes run so far (a settled, unchanged UI adds none).
    std::uint64_t LayoutPasses() const { return layoutPasses_; }

    void Register(Canvas& c);
    void Unregister(Canvas& c);

private:
    // An active object of a canvas tree, depth-first; its components are ranges of the
    // lists below.
    struct Node {
        GameObject* go = nullptr;
        int parent = -1;  // index in nodes_, -1 at the canvas
        std::uint32_t groups0, groups1, masks0, masks1, graphics0, graphics1;
    };
    struct Tree {
        Canvas* canvas = nullptr;
        std::uint32_t nodes0, nodes1, layout0, layout1;
    };
    struct Inherited {
        float alpha;
        bool blocks, clipped;
        UiRect clip;
    };
    void Rebuild();
    void AddNodes(GameObject& go, int parent);
    void AddLayoutOrder(GameObject& go);
    void AddRects(GameObject& go);
    const Tree* TreeOf(const Canvas& c) const;
    void ReadInputs(LayoutInputs& out) const;
    void LayoutPass();
    void Collect(const Tree& tree, const Camera* camera);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<DrawItem> items_;
    std::vector<UiBehaviour*> postLayout_;
    // What the canvas trees hold, found again when the structure changes.
    std::vector<Tree> trees_;
    std::vector<Node> nodes_;
    std::vector<CanvasGroup*> groups_;
    std::vector<RectMask*> masks_;
    std::vector<Graphic*> graphics_;
    std::vector<RectTransform*> graphicRects_;
    std::vector<UiBehaviour*> layoutOrder_;  // children before parents, as a pass calls them
    std::vector<bool> layoutRead_;           // its AddLayoutInputs counts
    std::vector<RectTransform*> rects_;      // every rect transform of the trees
    std::vector<bool> inGroup_;              // the rect's parent has a layout group
    std::vector<LayoutElement*> elements_;
    std::vector<Inherited> inherited_;
    std::uint64_t builtFor_ = ~std::uint64_t(0);
    std::uint64_t shape_ = 0;  // which objects and components the trees hold
    bool canvasesChanged_ = true;
    // The inputs a pass that changed nothing left, and this sync's.
    LayoutInputs settled_, now_;
    bool isSettled_ = false;
    std::uint64_t layoutPasses_ = 0;
    int sourceId_ = 0;
};

}  // namespace kemudi
