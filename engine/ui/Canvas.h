#pragma once
// A canvas: the root of a tree of UI objects.
// Screen-space canvases are drawn above the 3D view in ascending sort order (the fade
// overlay gets the highest) and the top-most takes pointer hits first. With
// ScaleWithScreenSize the canvas units follow a reference resolution, so a layout made
// for 1280x720 fills any window alike.
// A world-space canvas sits in the scene where its transform puts it (its rect is its
// own size delta, one unit per world unit times the transform's scale), is seen
// through a camera (`worldCamera`, else the main camera) and drawn before the screen
// canvases, without depth against the 3D view; masks do not clip inside it.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Camera;
class RectTransform;

class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // world space: the camera it is seen through (empty: the main one)
    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
    float constantScaleFactor = 1.0f;

    // Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // The canvas's rectangle in its own units, centred on its pivot.
    UiRect RootRect() const;
    // False for a canvas placed under another canvas (it is then part of that one).
    bool IsRootCanvas() const;
    bool IsWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
    // The camera a world-space canvas is seen through (null for screen space or none).
    Camera* EventCamera() const;
    RectTransform& rectTransform() const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RectTransform;
    void PlaceRoot(RectTransform& rt);
};

}  // namespace kemudi
