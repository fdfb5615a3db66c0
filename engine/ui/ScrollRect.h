#pragma once
// A scroll view: drags (and the mouse wheel) move `content` inside `viewport`, kept
// within it when clamped; a released drag glides on and slows down. Vertical position
// 0 is the bottom of the content, 1 its top.
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class ScrollRect : public UiBehaviour {
public:
    enum class MovementType { Unrestricted, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: its own rect
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after a second
    float scrollSensitivity = 1.0f;
    Vec2 velocity{0.0f};
    UiEvent<Vec2> onValueChanged;  // the normalized position

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    Vec2 NormalizedPosition() const {
        return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()};
    }
    void StopMovement() { velocity = Vec2(0.0f); }

    unsigned HandledEvents() const override;
    void OnInitializePotentialDrag(PointerEventData& d) override;
    void OnBeginDrag(PointerEventData& d) override;
    void OnDrag(PointerEventData& d) override;
    void OnEndDrag(PointerEventData& d) override;
    void OnScroll(PointerEventData& d) override;
    void OnPostLayout() override;
    void AddLayoutInputs(LayoutInputs& in) const override;
    void Describe(StateWriter& w) const override;

protected:
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 min{0.0f}, max{0.0f};
    };
    RectTransform& View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    void SetNormalized(int axis, float v);
    float Normalized(int axis) const;
    // Moves the content by an offset in viewport units, clamped when asked.
    void MoveContent(Vec2 offset, bool clamp);
    Vec2 ClampOffset() const;

    bool dragging_ = false;
    Vec2 pointerStart_{0.0f};
    Vec2 contentStart_{0.0f};
    Vec2 lastContentPos_{0.0f};
    float pending_[2] = {-1.0f, -1.0f};
};

}  // namespace kemudi
