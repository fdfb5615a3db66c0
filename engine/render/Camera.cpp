/*
 * Maps points between world, viewport and screen space, and keeps the render system's list of
 * cameras in step with enabling and disabling. View and projection matrices are computed on each
 * call from the transform and public fields, unless an override has been set, so there is no cache
 * to invalidate. The projection takes its aspect from the pixel size of the target, and the point
 * and ray conversions build on both matrices, so they follow overrides too.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace kemudi {

Camera::~Camera() { Unregister(); }

void Camera::OnEnable() {
    if (registered_) return;
    Graphics::System().Add(this);
    registered_ = true;
}
void Camera::OnDisable() { Unregister(); }
// Reached from both OnDisable and the destructor; the flag makes the second call do nothing. The
// render system is looked up with Find and may be absent, so a camera can be destroyed after the
// runtime or the system has gone.
void Camera::Unregister() {
    if (!registered_) return;
    registered_ = false;
    if (!Runtime::Exists()) return;
    if (auto* rs = Runtime::Current().Find<RenderSystem>()) rs->Remove(this);
}

Camera* Camera::Main() {
    if (!Runtime::Exists()) return nullptr;
    auto* rs = Runtime::Current().Find<RenderSystem>();
    if (!rs) return nullptr;
    Camera* best = nullptr;
    // The lowest instance id wins among the matches, so the result does not depend on the order in
    // which cameras were registered.
    for (Camera* c : rs->Cameras())
        if (c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera") &&
            (!best || c->InstanceId() < best->InstanceId()))
            best = c;
    return best;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    if (!Runtime::Exists()) return out;
    if (auto* rs = Runtime::Current().Find<RenderSystem>())
        for (Camera* c : rs->Cameras())
            if (c->IsActiveAndEnabled()) out.push_back(c);
    // Equal depths fall back to the instance id, which keeps the order the same from call to call.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->InstanceId() < b->InstanceId();
    });
    return out;
}

void Camera::Describe(StateWriter& w) const {
    w.Field("enabled", Enabled());
    w.Field("fieldOfView", fieldOfView);
    w.Field("nearClipPlane", nearClipPlane);
    w.Field("farClipPlane", farClipPlane);
    w.Field("depth", depth);
}

Mat4 Camera::WorldToCameraMatrix() const {
    if (viewOverride_) return worldToCamera_;
    const Transform& t = transform();
    // The conjugate of a unit quaternion is its inverse, so this undoes the translation first and
    // then the rotation; scale plays no part. An unrotated camera at (0, 0, -10) sees the world
    // origin at (0, 0, 10).
    Mat4 m = glm::mat4_cast(glm::conjugate(t.Rotation()));
    return glm::translate(m, -t.Position());
}
void Camera::SetWorldToCameraMatrix(const Mat4& m) {
    worldToCamera_ = m;
    viewOverride_ = true;
}
void Camera::ResetWorldToCameraMatrix() { viewOverride_ = false; }

Mat4 Camera::DefaultProjectionMatrix() const {
    const float aspect = Aspect();
    // Near stays above zero and far stays beyond near, because the projection divides by their
    // difference and, in perspective, its depth mapping breaks down at near 0.
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // With size 5 and aspect 2 the view spans -10 to 10 across and -5 to 5 up.
        const float h = std::max(orthographicSize, 1e-4f);
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, n, f);
    }
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, n, f);
}
Mat4 Camera::ProjectionMatrix() const {
    return projectionOverride_ ? projection_ : DefaultProjectionMatrix();
}
void Camera::SetProjectionMatrix(const Mat4& m) {
    projection_ = m;
    projectionOverride_ = true;
}
void Camera::ResetProjectionMatrix() { projectionOverride_ = false; }

namespace {
// Size of the whole target, before the viewport rectangle is applied: the texture if there is one,
// else the render system's screen, else 1280 x 720 so the matrices still work with no runtime.
void TargetSize(const Camera& c, int& w, int& h) {
    if (c.targetTexture) {
        w = c.targetTexture->Width();
        h = c.targetTexture->Height();
    } else if (Runtime::Exists()) {
        auto& rs = Graphics::System();
        w = rs.ScreenWidth();
        h = rs.ScreenHeight();
    } else {
        w = 1280;
        h = 720;
    }
}
}  // namespace

int Camera::PixelWidth() const {
    int w, h;
    TargetSize(*this, w, h);
    // A rect width of 0.5 on a 1280 pixel target gives 640. The minimum of 1 keeps Aspect from
    // dividing by zero.
    return std::max(1, int(std::lround(std::clamp(rect.width, 0.0f, 1.0f) * w)));
}
int Camera::PixelHeight() const {
    int w, h;
    TargetSize(*this, w, h);
    return std::max(1, int(std::lround(std::clamp(rect.height, 0.0f, 1.0f) * h)));
}
float Camera::Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 view = WorldToCameraMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix() * view;
    // Only a w of almost zero is replaced; a negative w, from a point behind a perspective camera,
    // is kept, so x and y come out mirrored there. The returned z is the view-space depth rather
    // than the clip depth, and callers can test its sign.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    int w, h;
    TargetSize(*this, w, h);
    const Vec3 v = WorldToViewportPoint(world);
    // On a 1280 pixel wide target with rect.x 0.5 and rect.width 0.5, viewport x 0.5 lands at 0.75
    // * 1280 = 960.
    return {(rect.x + v.x * rect.width) * float(w), (rect.y + v.y * rect.height) * float(h), v.z};
}

Ray Camera::ViewportPointToRay(const Vec2& vp) const {
    // Unprojects the same point at clip depth -1 (near plane) and 1 (far plane) and joins the two.
    // The ray therefore starts on the near plane, not at the camera, and the method serves
    // orthographic and overridden projections alike.
    const Mat4 inv = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    const Vec2 ndc = vp * 2.0f - 1.0f;
    Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
    const Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    return {pa, Vector3::Normalized(pb - pa)};
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
    int w, h;
    TargetSize(*this, w, h);
    // Reverses the mapping in WorldToScreenPoint; the lower bound avoids dividing by an empty
    // rectangle.
    const Vec2 vp{(pixel.x / float(w) - rect.x) / std::max(rect.width, 1e-6f),
                  (pixel.y / float(h) - rect.y) / std::max(rect.height, 1e-6f)};
    return ViewportPointToRay(vp);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& p) const {
    const Ray r = ScreenPointToRay({p.x, p.y});
    // z is the distance along the camera's forward, not along the ray.
    const Vec3 fwd = transform().Forward();
    const Vec3 camPos = transform().Position();
    const float along = glm::dot(r.direction, fwd);
    // A ray at right angles to forward never changes depth, so no distance along it would reach
    // the requested z.
    if (std::abs(along) < 1e-6f) return r.origin;
    // The origin already has the near plane's depth, so that is taken off first. For z 10, near
    // 0.3 and along 0.8, t is 9.7 / 0.8 = 12.125.
    const float t = (p.z - glm::dot(r.origin - camPos, fwd)) / along;
    return r.GetPoint(t);
}

}  // namespace kemudi
