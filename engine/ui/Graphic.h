#pragma once
// Base of everything a canvas draws. A graphic paints itself in its rect transform's
// local units; the painter carries it to screen pixels (through the object's rotation
// and scale), applies the canvas-group alpha and the clip of an enclosing mask.
#include <cstdint>
#include <memory>

#include "engine/render/UiDraw.h"
#include "engine/ui/UiBehaviour.h"

namespace kemudi {

class Camera;
class RectTransform;

class UiPainter {
public:
    // `camera`: a world-space canvas's camera; local points then go to the world and
    // through the camera to the screen (a graphic reaching behind it is not drawn).
    UiPainter(UiDrawList& list, const Mat4& localToScreen, float alpha, const UiRect* clip,
              const Camera* camera = nullptr)
        : list_(list), m_(localToScreen), alpha_(alpha), clip_(clip), camera_(camera) {}

    // Vertices in local units; colours are multiplied by the painter's alpha.
    void Triangles(const UiVertex* vertices, std::size_t count, const std::uint32_t* indices,
                   std::size_t indexCount, const UiImageHandle& image,
                   const std::shared_ptr<Texture>& texture = nullptr);
    void Quad(const UiRect& local, const Color& color, const UiImageHandle& image = nullptr,
              Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1});
    // Corners bottom-left, bottom-right, top-right, top-left.
    void Quad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color,
              const UiImageHandle& image, const std::shared_ptr<Texture>& texture = nullptr);
    float Alpha() const { return alpha_; }

private:
    UiDrawList& list_;
    Mat4 m_;
    float alpha_;
    const UiRect* clip_;
    const Camera* camera_;
};

class Graphic : public UiBehaviour {
public:
    Color color{1, 1, 1, 1};
    // Whether pointers can hit it; an invisible graphic (alpha 0) still can.
    bool raycastTarget = true;
    // Colour multiplied on top of `color` by a selectable's press/hover state.
    Color tint{1, 1, 1, 1};

    Color DrawColor() const;

    virtual void Paint(UiPainter& painter);
    // Whether a point in local units hits it (inside the rect by default).
    virtual bool HitTest(Vec2 local) const;

protected:
    void Awake() override;
};

}  // namespace kemudi
