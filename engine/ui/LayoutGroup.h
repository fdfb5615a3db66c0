#pragma once
// Layout for screens built in code:
//  - VerticalLayoutGroup / HorizontalLayoutGroup stack the active children from the top
//    (or left) with padding and spacing, optionally setting their sizes;
//  - GridLayoutGroup puts children in cells, left to right, top to bottom;
//  - ContentSizeFitter sizes its own rect to what its group or text wants (a list that
//    grows with its rows, a label that grows with its lines);
//  - LayoutElement gives a child a preferred size, or keeps it out of the layout.
// A child's preferred size is its LayoutElement's, else its own group's or text's,
// else its current size.
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"

namespace kemudi {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Behaviour {
public:
    float preferredWidth = -1;  // < 0: not set
    float preferredHeight = -1;
    float flexibleWidth = -1;  // > 0: takes a share of the spare room
    float flexibleHeight = -1;
    bool ignoreLayout = false;
};

// The size a layout gives an object along an axis (0 x, 1 y).
float PreferredSize(RectTransform& rt, int axis);

class LayoutGroup : public UiBehaviour {
public:
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Controlled sizes are the children's preferred ones (a label row as tall as its lines).
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = false;

    virtual float PreferredWidth();
    virtual float PreferredHeight();
    void OnLayout() override { Arrange(); }
    virtual void Arrange();
    void AddLayoutInputs(LayoutInputs& in) const override;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    std::vector<RectTransform*> Children() const;
    // Places a child by its top-left corner, measured from the parent's top-left.
    static void Place(RectTransform& child, float left, float top, float width, float height);

private:
    bool vertical_;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {
        childControlWidth = true;
        childControlHeight = true;
        childForceExpandWidth = false;
        childForceExpandHeight = true;
    }
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 cellSpacing{0, 0};
    int columns = 0;  // 0: as many as fit the width

    GridLayoutGroup() : LayoutGroup(true) {}
    float PreferredWidth() override;
    float PreferredHeight() override;
    void Arrange() override;
    void AddLayoutInputs(LayoutInputs& in) const override;

private:
    int Columns() const;
};

class ContentSizeFitter : public UiBehaviour {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    void OnLayout() override;
    void AddLayoutInputs(LayoutInputs& in) const override;
};

}  // namespace kemudi
