#pragma once
// The UI service: keeps the enabled canvases, lays them out, lists their graphics in
// draw order and paints them into the renderer's 2D layer each frame. The event system
// asks it what is under a pointer.
//
// Draw order: world-space canvases first, then screen canvases, each by ascending sort
// order (ties: creation order); inside a canvas depth-first in child order, parents
// before children. Hits go the other way: the last-drawn graphic under a point wins.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Camera;
class Canvas;
class Graphic;
class GameObject;

class UiSystem : public Service {
public:
    UiSystem();
    ~UiSystem() override;

    const UiScreen& Screen() const;

    // Lays every canvas out and refreshes the draw list of graphics. Cheap enough to
    // call again when something moved.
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
    };
    // This frame's graphics in draw order (valid until objects change).
    const std::vector<DrawItem>& Items() const { return items_; }

    void Register(Canvas& c);
    void Unregister(Canvas& c);

private:
    void LayoutBranch(GameObject& go);
    void CollectBranch(GameObject& go, float alpha, bool blocks, bool clipped, UiRect clip,
                       const Camera* camera);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<DrawItem> items_;
    std::vector<class UiBehaviour*> postLayout_;
    int sourceId_ = 0;
};

}  // namespace kemudi
