#pragma once
// A camera draws the renderers of the layers in its culling mask, within its far clip
// distance, into the screen (or its target texture), in depth order. Camera space is
// left-handed like the world: +x right, +y up, +z forward.
//
// Hooks: before culling every component on the camera's object gets OnPreCull, then
// OnPreRender just before drawing and OnPostRender after. A component there may replace
// the projection (SetProjectionMatrix) and switch RenderSystem::SetInvertCulling, as a
// mirror camera does.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

class RenderTexture;

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

// Normalised 0..1 rectangle of the target the camera draws into.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // lower draws first
    ViewportRect rect;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.45f, 0.6f, 0.8f, 1.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, metres
    // Draw into this texture instead of the screen (mirror, minimap).
    std::shared_ptr<RenderTexture> targetTexture;

    // The scene's main camera: the first enabled camera tagged "MainCamera".
    static Camera* Main();
    static std::vector<Camera*> AllCameras();

    Mat4 WorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m);
    void ResetWorldToCameraMatrix();
    Mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m);
    void ResetProjectionMatrix();
    bool HasProjectionOverride() const { return projectionOverride_; }
    // The projection made from field of view, clip planes and aspect.
    Mat4 DefaultProjectionMatrix() const;

    // Size in pixels of what the camera draws into (its viewport of the target).
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // Screen pixels (origin bottom-left) and distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Ray ScreenPointToRay(const Vec2& pixel) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;
    // A screen pixel at z metres in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& pixelAndDepth) const;

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unregister();
    Mat4 worldToCamera_{1.0f}, projection_{1.0f};
    bool viewOverride_ = false, projectionOverride_ = false, registered_ = false;
};

}  // namespace kemudi
