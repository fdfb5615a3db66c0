#include "game/customization/ModButtonLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kemudi {

namespace {

bool Overlap(const UiRect& a, const UiRect& b, float gap) {
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

UiRect Centred(Vec2 c, Vec2 size) {
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

// Keeps a rectangle's centre where the whole rectangle stays inside the area.
Vec2 ClampInto(Vec2 c, Vec2 size, const UiRect& area) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    c.x = area.width >= size.x ? std::clamp(c.x, area.x + hx, area.x + area.width - hx)
                               : area.x + area.width * 0.5f;
    c.y = area.height >= size.y ? std::clamp(c.y, area.y + hy, area.y + area.height - hy)
                                : area.y + area.height * 0.5f;
    return c;
}

}  // namespace

std::vector<UiRect> LayOutButtons(std::span<const Vec2> anchors, Vec2 size, UiRect area,
                                  std::span<const UiRect> blocked, float gap) {
    // Offsets on a half-button grid covering the whole area, nearest first.
    const float sx = (size.x + gap) * 0.5f, sy = (size.y + gap) * 0.5f;
    const int rx = static_cast<int>(std::ceil(area.width / sx)) + 1;
    const int ry = static_cast<int>(std::ceil(area.height / sy)) + 1;
    std::vector<Vec2> offsets;
    offsets.reserve(static_cast<std::size_t>((2 * rx + 1) * (2 * ry + 1)));
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i) offsets.emplace_back(i * sx, j * sy);
    std::stable_sort(offsets.begin(), offsets.end(), [](Vec2 a, Vec2 b) {
        return glm::dot(a, a) < glm::dot(b, b);
    });

    std::vector<UiRect> placed;
    placed.reserve(anchors.size());
    for (const Vec2 anchor : anchors) {
        const Vec2 home = ClampInto(anchor, size, area);
        UiRect chosen = Centred(home, size);
        for (const Vec2 off : offsets) {
            const UiRect r = Centred(ClampInto(anchor + off, size, area), size);
            const auto clear = [&](const UiRect& o) { return !Overlap(r, o, gap); };
            if (std::all_of(placed.begin(), placed.end(), clear) &&
                std::all_of(blocked.begin(), blocked.end(), clear)) {
                chosen = r;
                break;
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

void ModButtonLayout::SetAnchor(const std::string& key, const Vec3* world) {
    std::erase_if(anchors_, [&](const Anchor& a) { return a.key == key; });
    if (world) anchors_.push_back({key, *world});
}

void ModButtonLayout::Layout() {
    const Camera* cam = Camera::Main();
    if (!cam) return;
    const float w = static_cast<float>(cam->PixelWidth()), h = static_cast<float>(cam->PixelHeight());
    if (w <= 0 || h <= 0) return;
    const float scale = screenCanvas ? screenCanvas->ScaleFactor() : 1.0f;
    const Vec2 size = buttonSize * scale;
    const float margin = 8.0f * scale;
    const UiRect area{margin, margin, w - 2 * margin, h - 2 * margin};

    std::vector<UiRect> blocked;
    if (panels)
        for (Transform* child : panels->transform().Children()) {
            if (!child->gameObject().ActiveSelf()) continue;
            const auto* rt = child->gameObject().GetComponent<RectTransform>();
            if (!rt) continue;
            const UiRect r = rt->ScreenBounds();
            if (r.width * r.height < 0.5f * w * h) blocked.push_back(r);  // not a backdrop
        }

    // Anchors in the order the keys sit under this object, so the layout is stable.
    std::vector<Transform*> keys;
    std::vector<Vec2> points;
    std::vector<float> depths;
    for (Transform* at : transform().Children()) {
        const auto it = std::find_if(anchors_.begin(), anchors_.end(), [&](const Anchor& a) {
            return a.key == at->gameObject().name;
        });
        const bool shown = it != anchors_.end() && cam->WorldToScreenPoint(it->world).z > 0;
        at->gameObject().SetActive(shown);
        if (!shown) continue;
        keys.push_back(at);
        const Vec3 p = cam->WorldToScreenPoint(it->world);
        points.emplace_back(p);
        depths.push_back(p.z);
    }
    placed_ = LayOutButtons(points, size, area, blocked, 4.0f * scale);

    // Flat to the screen, so each button covers just its laid-out rectangle (the button's
    // own turn to the camera comes earlier in the frame).
    const Quat facing = cam->transform().Rotation();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const UiRect& r = placed_[i];
        const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        const float depth = depths[i];
        const Vec3 at = cam->ScreenToWorldPoint(Vec3(c, depth));
        const float metresPerPixel =
            glm::length(cam->ScreenToWorldPoint(Vec3(c.x + 1.0f, c.y, depth)) - at);
        keys[i]->SetPosition(at);
        keys[i]->SetRotation(facing);
        if (Transform* face = keys[i]->Find("Canvas")) {
            face->SetLocalRotation(Quat(1, 0, 0, 0));
            face->SetLocalScale(Vec3(metresPerPixel * scale));
            if (Transform* button = face->Find("ModButton")) button->SetRotation(facing);
            // The leader runs from the button's middle to its part, in canvas units.
            if (Transform* line = face->Find("Leader")) {
                const Vec2 to = (points[i] - c) / scale;
                const float length = glm::length(to);
                const bool far = std::abs(to.x) > buttonSize.x * 0.5f ||
                                 std::abs(to.y) > buttonSize.y * 0.5f;
                line->gameObject().SetActive(far);
                if (far) {
                    auto* rt = line->gameObject().GetComponent<RectTransform>();
                    rt->SetSizeDelta({length, 3.0f});
                    line->SetLocalRotation(
                        glm::angleAxis(std::atan2(to.y, to.x), Vec3(0, 0, 1)));
                }
            }
        }
    }
}

void ModButtonLayout::Describe(StateWriter& w) const {
    w.Field("shown", static_cast<int>(placed_.size()));
}

}  // namespace kemudi
