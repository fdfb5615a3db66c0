#pragma once
// A screen-space canvas: the root of a tree of UI objects drawn above the 3D view.
// Canvases draw in ascending sort order (the fade overlay gets the highest) and the
// top-most takes pointer hits first. With ScaleWithScreenSize the canvas units follow
// a reference resolution, so a layout made for 1280x720 fills any window alike.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class RectTransform;

class Canvas : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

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
