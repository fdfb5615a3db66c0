// The sun's shadow map: a light-space box fitted around what the camera sees of the
// world within the shadow distance, drawn depth-only.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

using namespace gpu;

// Works in three steps: size the depth texture, fit an orthographic box to the near part of the
// camera's view, then draw the casters in instanced runs. shadowsReady is cleared first and set
// after the last draw, so an early return leaves it false and a stale map is not taken for this
// frame's.
void RenderSystem::Gpu::ShadowPass(const Camera* cam, const Light* sun,
                                   const std::vector<Renderer*>& renderers,
                                   const StaticBatches& batches, const QualitySettings& q,
                                   RenderStats& stats) {
    auto& d = *d_;
    d.shadowsReady = false;
    if (!cam || !sun || sun->shadows == LightShadows::None || !q.Shadows() ||
        sun->intensity <= 0.0f)
        return;
    const int size = q.ShadowMapSize();
    d.softShadows = q.SoftShadows();
    // The framebuffer and texture names are created once; the storage is made again when the
    // quality setting changes the size.
    if (d.shadowSize != size || !d.shadowFbo) {
        if (!d.shadowFbo) {
            glGenFramebuffers(1, &d.shadowFbo);
            glGenTextures(1, &d.shadowTex);
        }
        glBindTexture(GL_TEXTURE_2D, d.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With a compare mode the lookup returns whether the reference depth is <= the stored one,
        // so the shader must sample this as a shadow sampler.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment, so draw and read buffers are both set to none; otherwise
        // the framebuffer may count as incomplete.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        d.shadowSize = size;
    }

    // Fit a light-space box around the part of the camera's view that shadows reach.
    const float nearD = cam->nearClipPlane;
    // Near 0.3, camera far 1000 and shadow distance 50 give 50. The 0.1 floor keeps the slice from
    // collapsing when the shadow distance is below the near plane.
    const float farD = std::max(nearD + 0.1f, std::min(cam->farClipPlane, q.ShadowDistance()));
    const Mat4 camToWorld = glm::inverse(cam->WorldToCameraMatrix());
    Vec3 corners[8];
    int k = 0;
    for (float dist : {nearD, farD}) {
        float hh, hw;
        if (cam->orthographic) {
            hh = cam->orthographicSize;
        } else {
            // Half the view's height at this distance: 60 degrees at distance 10 gives 10 *
            // tan(30) = 5.77.
            hh = dist * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        }
        hw = hh * cam->Aspect();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = TransformPoint(camToWorld, {sx * hw, sy * hh, dist});
    }
    Vec3 centre(0.0f);
    for (auto& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    // The box is sized by a sphere around the corners, which turning the camera does not change.
    // Rounding up to 1/16 hides float noise: 20.03 becomes 20.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;  // steady size as the camera turns
    const Vec3 dir = sun->Direction();
    // lookAt crosses dir with up, which breaks down when they are parallel, so a nearly vertical
    // sun takes z as up.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float back = radius + 100.0f;  // casters behind the view (tall things, the sun low)
    // Looks from the origin and so only rotates. The texel grid below then stays fixed in the
    // world for a given sun direction instead of sliding along with the camera.
    Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
    // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / float(size);
    Vec3 lc = Vec3(view * Vec4(centre, 1.0f));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // The NO variant maps depth to -1..1, OpenGL's default clip range. The near side reaches back
    // by the extra 100, towards the sun.
    const Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                      lc.z - back, lc.z + radius);
    const Mat4 lightVP = proj * view;
    d.shadowMatrix = lightVP;
    d.shadowTexelWorld = texel;
    d.shadowBias = sun->shadowBias;
    d.shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);

    // The frustum comes from the light's matrix, not the camera's, since a thing out of view can
    // still throw a shadow into it.
    d.Collect(Frustum(lightVP), centre, renderers, q.Batching() ? &batches : nullptr, 0xFFFFFFFFu,
              true, 0, stats);
    // Brings equal mesh and sub-mesh pairs together for the run loop below. It has to come before
    // UploadItemMatrices, because DrawInstanced picks its instances by position in items.
    std::sort(d.items.begin(), d.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh->Id() < b.mesh->Id();
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });

    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, size, size);
    // glClear obeys both the scissor box and the depth mask, and DrawUi leaves depth writes off,
    // so both are set before the clear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so surfaces do not shadow
    // themselves.
    glPolygonOffset(1.5f, 3.0f);
    glDisable(GL_CULL_FACE);  // thin parts (a plane, a panel) cast from both sides
    glUseProgram(d.shadow.id);
    glUniformMatrix4fv(d.shadow.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(lightVP));
    d.UploadItemMatrices();
    std::size_t i = 0;
    // Each run of equal pairs becomes one draw: items A A A B give a run at 0 of length 3, then
    // one at 3 of length 1. A mesh that UseMesh returns null for is skipped and not counted.
    while (i < d.items.size()) {
        std::size_t j = i + 1;
        while (j < d.items.size() && d.items[j].mesh == d.items[i].mesh &&
               d.items[j].subMesh == d.items[i].subMesh)
            ++j;
        if (GpuMesh* g = d.UseMesh(*d.items[i].mesh)) {
            glBindVertexArray(g->vao);
            if (const int triangles = d.DrawInstanced(*g, d.items[i].subMesh, i, j - i)) {
                ++stats.shadowDrawCalls;
                ++stats.drawCalls;
                stats.triangles += triangles;
            }
        }
        i = j;
    }
    // Culling, viewport and framebuffer stay as set here; a later pass sets its own, as DrawUi
    // does.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    d.shadowsReady = true;
}

}  // namespace kemudi
