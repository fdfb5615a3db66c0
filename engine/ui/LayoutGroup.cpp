/*
 * Measures children and writes their rects. PreferredSize asks a nested group for its preferred
 * size, and the group asks PreferredSize about its own children, so measuring runs down the tree.
 * OnLayout leads to Arrange, which gathers the participating children, works out sizes and offsets
 * and hands each child to Place. ContentSizeFitter applies the same measurement to its own rect,
 * and the AddLayoutInputs methods report the settings a layout depends on.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

namespace {
bool InLayout(const GameObject& g) {
    if (!g.ActiveInHierarchy()) return false;
    auto* e = g.GetComponent<LayoutElement>();
    // A disabled LayoutElement has no say, so its ignoreLayout does not count.
    return !(e && e->Enabled() && e->ignoreLayout);
}
float Flexible(RectTransform& rt, int axis) {
    auto* e = rt.gameObject().GetComponent<LayoutElement>();
    if (!e || !e->Enabled()) return 0;
    // The unset value -1 is clamped to 0, or it would reduce the sum of weights in Arrange.
    return std::max(0.0f, axis == 0 ? e->flexibleWidth : e->flexibleHeight);
}
}  // namespace

// Each axis falls through by itself: an element that sets only a height leaves the width to the
// group, the text or the current size.
float PreferredSize(RectTransform& rt, int axis) {
    GameObject& g = rt.gameObject();
    if (auto* e = g.GetComponent<LayoutElement>(); e && e->Enabled()) {
        const float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return v;
    }
    if (auto* lg = g.GetComponent<LayoutGroup>(); lg && lg->IsActiveAndEnabled())
        return axis == 0 ? lg->PreferredWidth() : lg->PreferredHeight();
    if (auto* t = g.GetComponent<Text>(); t && t->IsActiveAndEnabled())
        return axis == 0 ? t->PreferredWidth() : t->PreferredHeight();
    return axis == 0 ? rt.Size().x : rt.Size().y;
}

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    // Placement follows the order of the transform's children; those without a RectTransform are
    // passed over.
    for (Transform* c : transform().Children())
        if (InLayout(c->gameObject()))
            if (auto* rt = c->gameObject().GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

// Widths add up in a row, while in a column the widest child counts. With widths 50 and 30,
// spacing 10 and padding 5 on both sides, a row wants 100 and a column 60.
float LayoutGroup::PreferredWidth() {
    const auto kids = Children();
    float v = 0;
    for (auto* c : kids)
        v = vertical_ ? std::max(v, PreferredSize(*c, 0)) : v + PreferredSize(*c, 0);
    if (!vertical_ && kids.size() > 1) v += spacing * float(kids.size() - 1);
    return v + padding.left + padding.right;
}

float LayoutGroup::PreferredHeight() {
    const auto kids = Children();
    float v = 0;
    for (auto* c : kids)
        v = vertical_ ? v + PreferredSize(*c, 1) : std::max(v, PreferredSize(*c, 1));
    if (vertical_ && kids.size() > 1) v += spacing * float(kids.size() - 1);
    return v + padding.top + padding.bottom;
}

void LayoutGroup::Place(RectTransform& child, float left, float top, float width, float height) {
    const Vec2 pivot = child.Pivot();
    // Local y grows upwards, so distances from the top are negated. A 100 by 40 child at left 10,
    // top 20 with a centred pivot gets the position (60, -40).
    const Vec2 pos{left + pivot.x * width, -top - (1.0f - pivot.y) * height};
    const Vec2 anchor{0, 1};
    // Set re-applies the child and the rects below it, so a child already in place is left alone.
    if (child.AnchorMin() == anchor && child.AnchorMax() == anchor &&
        child.AnchoredPosition() == pos && child.SizeDelta() == Vec2(width, height))
        return;
    child.Set(anchor, anchor, pivot, pos, {width, height});
}

void LayoutGroup::Arrange() {
    const auto kids = Children();
    if (kids.empty()) return;
    const UiRect r = rectTransform().Rect();
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    const float innerMain = (vertical_ ? r.height - padding.top - padding.bottom
                                       : r.width - padding.left - padding.right);
    const float innerCross = (vertical_ ? r.width - padding.left - padding.right
                                        : r.height - padding.top - padding.bottom);
    const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;

    // Across first: a label's preferred height depends on the width it gets.
    std::vector<float> crossSizes(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RectTransform& c = *kids[i];
        // A child whose size is not controlled keeps its own; a controlled one fills the inner
        // room or takes its preferred size, capped to that room.
        crossSizes[i] = controlCross ? (expandCross ? innerCross
                                                    : std::min(PreferredSize(c, cross), innerCross))
                                     : c.Size()[cross];
        // Written at once because the next loop measures the main axis, and a text may answer
        // according to its new width.
        if (controlCross && std::abs(c.Size()[cross] - crossSizes[i]) > 1e-3f)
            c.SetSizeWithCurrentAnchors(
                vertical_ ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                crossSizes[i]);
    }
    std::vector<float> sizes(kids.size()), flex(kids.size());
    float total = spacing * float(kids.size() - 1), flexSum = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        sizes[i] = controlMain ? PreferredSize(*kids[i], main) : kids[i]->Size()[main];
        // Forced expansion gives each child a weight of at least 1. Without control of the main
        // axis the weight is 0, so the spare room is left for alignment.
        flex[i] = controlMain ? (expandMain ? std::max(1.0f, Flexible(*kids[i], main))
                                            : Flexible(*kids[i], main))
                              : 0;
        total += sizes[i];
        flexSum += flex[i];
    }
    const float spare = innerMain - total;
    if (spare > 0 && flexSum > 0) {
        // With 300 inside, sizes 50 and 100 and spacing 10, 140 is spare; weights 1 and 3 turn the
        // sizes into 85 and 205. When the children need more than there is, nothing shrinks.
        for (std::size_t i = 0; i < kids.size(); ++i) sizes[i] += spare * flex[i] / flexSum;
        total = innerMain;
    }
    // Alignment of the whole run along the main axis, and of each child across.
    const int col = static_cast<int>(childAlignment) % 3,
              row = static_cast<int>(childAlignment) / 3;
    // The enum value is read as a cell of a three by three table: 5 is column 2, row 1, giving
    // factors 1 and 0.5.
    const float mainAlign = vertical_ ? row * 0.5f : col * 0.5f;
    const float crossAlign = vertical_ ? col * 0.5f : row * 0.5f;
    // Clamped so that a run too long for the group starts at the leading padding and overflows
    // only at the far end.
    float at = std::max(0.0f, innerMain - total) * mainAlign;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RectTransform& c = *kids[i];
        const float cs = crossSizes[i];
        // Can be negative: a centred child 140 across in a room of 100 starts at -20 and sticks
        // out equally on both sides.
        const float crossAt = (innerCross - cs) * crossAlign;
        if (vertical_)
            Place(c, padding.left + crossAt, padding.top + at, cs, sizes[i]);
        else
            Place(c, padding.left + at, padding.top + crossAt, sizes[i], cs);
        at += sizes[i] + spacing;
    }
}

void LayoutGroup::AddLayoutInputs(LayoutInputs& in) const {
    in.Float(padding.left);
    in.Float(padding.right);
    in.Float(padding.top);
    in.Float(padding.bottom);
    in.Float(spacing);
    in.Word(static_cast<std::uint32_t>(childAlignment));
    // Each flag has its own bit, so different combinations give different words.
    in.Word(childControlWidth | childControlHeight << 1 | childForceExpandWidth << 2 |
            childForceExpandHeight << 3 | vertical_ << 4);
}

void GridLayoutGroup::AddLayoutInputs(LayoutInputs& in) const {
    LayoutGroup::AddLayoutInputs(in);
    in.Vec(cellSize);
    in.Vec(cellSpacing);
    in.Word(static_cast<std::uint32_t>(columns));
}

void ContentSizeFitter::AddLayoutInputs(LayoutInputs& in) const {
    // The shift keeps the two modes from overlapping in the word.
    in.Word(static_cast<std::uint32_t>(horizontalFit) << 8 |
            static_cast<std::uint32_t>(verticalFit));
}

int GridLayoutGroup::Columns() const {
    if (columns > 0) return columns;
    // One gap is added to the width because n cells have only n - 1 gaps: 320 wide with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3 columns. The result is at least 1, as callers divide
    // by it.
    const float inner = rectTransform().Rect().width - padding.left - padding.right;
    return std::max(
        1, int(std::floor((inner + cellSpacing.x) / std::max(1.0f, cellSize.x + cellSpacing.x))));
}

float GridLayoutGroup::PreferredWidth() {
    const int n = static_cast<int>(Children().size());
    // Unfilled columns are not counted, so two children in a four-column grid ask for two cells.
    // An empty grid still asks for one.
    const int c = std::min(Columns(), std::max(n, 1));
    return padding.left + padding.right + c * cellSize.x + std::max(0, c - 1) * cellSpacing.x;
}

float GridLayoutGroup::PreferredHeight() {
    const int n = static_cast<int>(Children().size());
    const int c = Columns();
    // Rounds up: 7 children in 3 columns make 3 rows. No children make 0 rows, leaving just the
    // padding.
    const int rows = (n + c - 1) / c;
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y;
}

void GridLayoutGroup::Arrange() {
    const auto kids = Children();
    const int c = Columns();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Child 7 in 3 columns lands in column 1 of row 2, both counted from 0.
        const int col = int(i) % c, row = int(i) / c;
        Place(*kids[i], padding.left + col * (cellSize.x + cellSpacing.x),
              padding.top + row * (cellSize.y + cellSpacing.y), cellSize.x, cellSize.y);
    }
}

void ContentSizeFitter::OnLayout() {
    RectTransform& rt = rectTransform();
    // Width goes first, since a text's preferred height can depend on it. Differences within 1e-3
    // are ignored so that rounding does not cause another resize.
    if (horizontalFit == FitMode::PreferredSize) {
        const float w = PreferredSize(rt, 0);
        if (std::abs(w - rt.Size().x) > 1e-3f)
            rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, w);
    }
    if (verticalFit == FitMode::PreferredSize) {
        const float h = PreferredSize(rt, 1);
        if (std::abs(h - rt.Size().y) > 1e-3f)
            rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
    }
}

}  // namespace kemudi
