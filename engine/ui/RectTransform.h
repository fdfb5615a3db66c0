#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle by anchors, a
// pivot, an anchored position and a size delta. Units are the canvas's (pixels times the
// canvas scale), origin bottom-left, +y up.
//
// The rectangle drives the object's Transform: its local position is the pivot's place
// in the parent, so transform().Position() of any UI object is its pivot in screen
// pixels, and rotation and scale set on the Transform turn and scale the drawing and
// the hit area about the pivot. A local position written straight to the Transform
// (re-parenting, a marker placed by code) is taken over as the new anchored position.
// Every setter lays the object and its children out at once, so a position read right
// after (or in Start) is current.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Camera;
class Canvas;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Sets the size along one axis keeping the anchors (as a layout does).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Edges relative to the anchor corners (stretching rects): min = bottom-left, max = top-right.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // All at once (one layout).
    void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

    // The rectangle in local units, relative to the pivot.
    UiRect Rect() const;
    Vec2 Size() const { return {rect_.width, rect_.height}; }
    // Corners bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vec3 out[4]) const;
    void GetWorldCorners(Vec3 out[4]) const;  // screen pixels
    // Screen-space bounding box of the four corners.
    UiRect ScreenBounds() const;
    Vec2 ScreenCenter() const;
    // A screen point in local units (relative to the pivot).
    Vec2 ScreenToLocal(Vec2 screen) const;
    // The same when the camera the canvas is seen through is known (null: a screen canvas).
    Vec2 ScreenToLocal(Vec2 screen, const Camera* camera) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // The canvas at the root of this object's tree (null when there is none).
    Canvas* RootCanvas() const;

    // Lays this object and everything below it out again from the parent's rectangle.
    void ForceUpdate();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override { ForceUpdate(); }
    void OnEnable() override { ForceUpdate(); }

private:
    friend class Canvas;
    friend class UiSystem;
    void Apply();
    UiRect ParentRect() const;

    Vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    Vec2 anchoredPosition_{0.0f}, sizeDelta_{100.0f};
    UiRect rect_{-50, -50, 100, 100};
    Vec2 lastWritten_{0.0f};
    bool written_ = false;
    bool applying_ = false;
};

}  // namespace kemudi
