#pragma once
// Lays the garage's part buttons out on screen: each key's button goes as near to where
// its part shows as it can without covering another button, the garage's panels or the
// screen edge, at one on-screen size whatever the camera's distance. The buttons are
// world-space canvases (children of this object, one per mod key); this places each at its
// part's distance on the camera's ray through its laid-out place, after the camera moved.
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Canvas;
class GameObject;
class Transform;

// Rectangles of `size` (pixels) as near to each anchor as they fit inside `area`,
// apart from each other by `gap` and clear of `blocked`; earlier anchors choose first.
// An anchor with no free place left keeps the nearest in-area place.
std::vector<UiRect> LayOutButtons(std::span<const Vec2> anchors, Vec2 size, UiRect area,
                                  std::span<const UiRect> blocked, float gap = 4.0f);

class ModButtonLayout : public Behaviour {
public:
    Vec2 buttonSize{130.0f, 52.0f};  // in the screen canvas's units
    Ref<Canvas> screenCanvas;        // its scale turns buttonSize into pixels
    Ref<GameObject> panels;          // its active children (tabs, panels) are kept clear

    // Where each key's part is (world); keys without one are hidden.
    void SetAnchor(const std::string& key, const Vec3* world);
    // The laid-out screen rectangles of the shown buttons (pixels), for checks.
    const std::vector<UiRect>& Placed() const { return placed_; }
    void Layout();

    void Describe(StateWriter& w) const override;

protected:
    void LateUpdate() override { Layout(); }

private:
    struct Anchor {
        std::string key;
        Vec3 world;
    };
    std::vector<Anchor> anchors_;
    std::vector<UiRect> placed_;
};

}  // namespace kemudi
