// The scene pass: one camera's view of the renderers, opaque first (grouped so batching
// can join them), then blended ones far to near, then particles.
#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

using namespace gpu;

// Fills items with one entry per submesh that passes the layer, shadow mode and frustum tests, in
// no useful order yet. The entries hold raw pointers, so the meshes, materials and renderers must
// outlive the drawing. A shadow pass leaves the statistics and the visible marks alone.
void RenderSystem::Gpu::Impl::Collect(const Frustum& frustum, const Vec3& eye,
                                      const std::vector<Renderer*>& renderers,
                                      const StaticBatches* batches, std::uint32_t mask,
                                      bool forShadows, std::int64_t frameNo, RenderStats& stats) {
    items.clear();
    auto wanted = [&](int layer, ShadowCastingMode mode) {
        // The range check comes first because shifting a 32-bit mask by 32 or more, or by a
        // negative count, is undefined. Layer 5 tests bit 5, which is mask value 32.
        if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) return false;
        if (forShadows) return mode != ShadowCastingMode::Off;
        return mode != ShadowCastingMode::ShadowsOnly;
    };
    for (Renderer* r : renderers) {
        if (!r->IsActiveAndEnabled() || r->IsParticleRenderer()) continue;
        // Without batches, as when batching is off, static renderers fall through and are drawn
        // one by one.
        if (batches && r->staticBatch >= 0) continue;  // its batch draws it
        if (!wanted(r->gameObject().layer, r->shadowCastingMode)) continue;
        const Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->VertexCount() == 0) continue;
        // The frustum is in world space, so the mesh's local bounds are moved there before the
        // test.
        const Bounds wb = mesh->GetBounds().Transformed(r->transform().LocalToWorldMatrix());
        if (!frustum.Intersects(wb)) {
            if (!forShadows) ++stats.culledRenderers;
            continue;
        }
        const auto& mats = r->SharedMaterials();
        // Materials pair with submeshes by index and the surplus on either side is ignored: three
        // materials on a mesh with two submeshes give two items.
        const int n = std::min<int>(int(mats.size()), mesh->SubMeshCount());
        if (n == 0) continue;
        if (!forShadows) {
            ++stats.visibleRenderers;
            r->MarkVisible(frameNo);
        }
        const Mat4& model = r->transform().LocalToWorldMatrix();
        // Measured to the centre of the bounds, not to the nearest surface; SortForDrawing orders
        // blended items by it.
        const float dist = glm::length(wb.center - eye);
        // A negative determinant means the transform flips handedness, as a scale of (-1, 1, 1)
        // does, which reverses the winding of every triangle. DrawItems makes up for it when it
        // sets culling.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        for (int s = 0; s < n; ++s) {
            if (!mats[s]) continue;
            // Blended materials cast no shadow here.
            if (forShadows && mats[s]->IsTransparent()) continue;
            items.push_back({mesh, s, mats[s].get(), r, model, dist, r->receiveShadows, mirrored});
        }
    }
    if (!batches) return;
    // Batches are drawn with the identity matrix, so their vertices must already be in world
    // space. For the same reason b.bounds is tested without a transform.
    static const Mat4 kIdentity(1.0f);
    for (const auto& b : batches->Batches()) {
        if (!b.valid || !wanted(b.layer, b.shadowCastingMode)) continue;
        const auto n = int(b.members.size());
        if (!frustum.Intersects(b.bounds)) {
            if (!forShadows) stats.culledRenderers += n;
            continue;
        }
        if (!forShadows) {
            stats.visibleRenderers += n;
            for (const auto& m : b.members) m.renderer->MarkVisible(frameNo);
        }
        // The first member stands for the whole batch, and its InstanceId settles ties in the
        // sort, so members must not be empty. Statistics above still count every member.
        items.push_back({b.mesh.get(), 0, b.material.get(), b.members.front().renderer, kIdentity,
                         glm::length(b.bounds.center - eye), b.receiveShadows, false});
    }
}

// Makes a material current: picks the shader variant it needs, then sets its uniforms and
// textures. Returns false when that variant has no usable program, and the caller must then skip
// the draw. SetViewUniforms has to run first, since the fog setting and the view serial come from
// it.
bool RenderSystem::Gpu::Impl::SetMaterial(Material& m, bool receive) {
    const bool lit = m.IsLit();
    const bool emission = m.IsKeywordEnabled("_EMISSION");
    const float mud = std::clamp(m.GetFloat("_MudAmount", 0.0f), 0.0f, 1.0f);
    const float cutoff = std::clamp(m.GetFloat("_Cutoff", 0.0f), 0.0f, 1.0f);
    auto mudTex = mud > 0.0f ? m.GetTexture("_MudTex") : nullptr;
    // Each feature in use adds a bit, and the sum names the program. A lit material that receives
    // shadows, with shadows ready, soft shadows and vertex lighting off, and fog on, gives
    // kMeshLit | kMeshShadows | kMeshFog.
    unsigned variant = 0;
    if (lit) variant |= kMeshLit | (vertexLighting ? kMeshVertexLight : 0u);
    // Shadows need all three: a lit material, a receiving renderer and a finished shadow map.
    // Otherwise the variant doesn't sample the map at all.
    if (lit && receive && shadowsReady)
        variant |= kMeshShadows | (softShadows ? kMeshSoftShadows : 0u);
    if (cutoff > 0.0f) variant |= kMeshCutoff;
    if (mud > 0.0f) variant |= kMeshMud | (mudTex ? kMeshMudTex : 0u);
    if (emission) variant |= kMeshEmission;
    if (view.settings.fog) variant |= kMeshFog;
    // Materials that share a variant keep the program bound and change only the uniforms below.
    if (!boundMesh || boundVariant != variant) {
        std::string why;
        // Looked up before the MeshProgram call, so the error is logged only when the variant had
        // no entry beforehand, not for each item that needs it.
        const bool known = meshPrograms.count(variant) != 0;
        gpu::MeshProgram* mp = MeshProgram(variant, why);
        if (!mp) {
            if (!known)
                Log::Error("Renderer: shader variant " + std::to_string(variant) +
                           " unusable: " + why);
            // Forgetting the program makes the next material select one afresh instead of trusting
            // a stale boundVariant.
            boundMesh = nullptr;
            return false;
        }
        glUseProgram(mp->prog.id);
        // Uniform values stay with their program, so each program needs the view's values once per
        // view. The serial tells whether it already has them.
        if (mp->viewSerial != view.serial) ApplyView(*mp);
        boundMesh = mp;
        boundVariant = variant;
    }
    Program& p = boundMesh->prog;
    // The unit is selected before UseTexture runs because that call may bind textures itself, and
    // those binds land on the active unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, UseTexture(m.mainTexture.get()));
    glUniform4f(p.Loc("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(p.Loc("u_mainST"), m.mainTextureScale.x, m.mainTextureScale.y,
                m.mainTextureOffset.x, m.mainTextureOffset.y);
    if (emission) {
        // An emissive material without an emission colour glows in its main colour. Without an
        // emission map, UseTexture gets null and supplies whiteTex.
        const Color e = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : m.color;
        glUniform3f(p.Loc("u_emissionColor"), e.r, e.g, e.b);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, UseTexture(m.GetTexture("_EmissionMap").get()));
    }
    if (mud > 0.0f) {
        glUniform1f(p.Loc("u_mudAmount"), mud);
        const Color mc = m.GetColor("_MudColor", {0.33f, 0.24f, 0.15f, 1.0f});
        glUniform4f(p.Loc("u_mudColor"), mc.r, mc.g, mc.b, mc.a);
        if (mudTex) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, UseTexture(mudTex.get()));
        }
    }
    if (cutoff > 0.0f) glUniform1f(p.Loc("u_cutoff"), cutoff);
    if (lit)
        glUniform1f(p.Loc("u_smoothness"), std::clamp(m.GetFloat("_Smoothness", 0.2f), 0.0f, 1.0f));
    // Unit 0 is left active so that later binds, such as uploads, don't replace the shadow map on
    // unit 2.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// The winding is set even when culling is off, since GL still classes faces as front or back by
// it.
void RenderSystem::Gpu::Impl::ApplyCull(CullMode mode, bool invert) {
    // Front faces wind clockwise; a mirrored projection turns them around.
    glFrontFace(invert ? GL_CCW : GL_CW);
    if (mode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
}

// Draws the particle systems of one view after all other items, whose depth then hides particles
// behind them. Systems are sorted as wholes by the centre of their bounds; within one, particles
// keep the order BuildBillboards gives them.
void RenderSystem::Gpu::Impl::DrawParticles(const Frustum& frustum, const Mat4& view,
                                            const Mat4& viewProj, const Vec3& eye,
                                            const std::vector<Renderer*>& renderers,
                                            std::uint32_t mask, bool invert, std::int64_t frameNo,
                                            RenderStats& stats) {
    systems.clear();
    for (Renderer* r : renderers) {
        if (!r->IsParticleRenderer() || !r->IsActiveAndEnabled()) continue;
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) continue;
        auto* pr = static_cast<ParticleRenderer*>(r);
        const auto* e = pr->Emitter();
        // Systems without an emitter, live particles or a material are dropped here, which is why
        // the drawing loop can dereference SharedMaterial() unchecked.
        if (!e || e->ParticleCount() == 0 || !pr->SharedMaterial()) continue;
        const Bounds b = pr->WorldBounds();
        if (!frustum.Intersects(b)) {
            ++stats.culledRenderers;
            continue;
        }
        ++stats.visibleRenderers;
        pr->MarkVisible(frameNo);
        systems.emplace_back(glm::length(b.center - eye), pr);
    }
    if (systems.empty()) return;
    // Farthest first, so nearer systems blend over those behind. The id breaks ties, so systems at
    // equal distance don't swap order between frames.
    std::sort(systems.begin(), systems.end(), [](auto& a, auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->InstanceId() < b.second->InstanceId();
    });
    // Camera right and up in world space: the view matrix's first two rows.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    // glm indexes column first, so view[1][0] is column 1, row 0. For a pure rotation and
    // translation, the rows are the camera's axes in world space.
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    // This bypasses boundMesh, which still names a mesh program. The next SetViewUniforms clears
    // it, so the following view binds its program again.
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(spriteVao);
    glEnable(GL_DEPTH_TEST);
    // Particles test depth but don't write it, otherwise a near one drawn early would cut holes
    // into those behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1.0
    // gives 0.5 + 1.0 x 0.5 = 1.0. With GL_SRC_ALPHA for both it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (auto& [dist, pr] : systems) {
        billboards.clear();
        const int n = pr->BuildBillboards(eye, right, up, billboards);
        if (n == 0) continue;
        Material& m = *pr->SharedMaterial();
        // Billboards show from either side, so nothing is culled.
        ApplyCull(CullMode::Off, invert);
        spriteVerts.resize(billboards.size());
        for (std::size_t i = 0; i < billboards.size(); ++i) {
            const auto& v = billboards[i];
            auto& o = spriteVerts[i];
            std::memcpy(o.position, &v.position, sizeof o.position);
            o.uv[0] = v.uv.x;
            o.uv[1] = v.uv.y;
            PackColor(v.color, o.color);
        }
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteVerts.size() * sizeof(SpriteVertex)),
                     spriteVerts.data(), GL_STREAM_DRAW);
        glUniform4f(sprite.Loc("u_tint"), m.color.r, m.color.g, m.color.b, m.color.a);
        // A material without a texture gets spotTex here, not the whiteTex that UseTexture would
        // return for null.
        glBindTexture(GL_TEXTURE_2D, m.mainTexture ? UseTexture(m.mainTexture.get()) : spotTex);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(spriteVerts.size()));
        ++stats.drawCalls;
        ++stats.sceneDrawCalls;
        // Each billboard is a quad of two triangles, so 10 particles add 20.
        stats.triangles += 2 * n;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // glClear skips the depth buffer while depth writes are off, so they must be back on before
    // the next clear.
    glDepthMask(GL_TRUE);
}

// Copies the matrices in item order, 16 floats each, so instance k belongs to items[k]. It must
// therefore run after SortForDrawing, and items must not be reordered before DrawItems is done.
void RenderSystem::Gpu::Impl::UploadItemMatrices() {
    instanceData.resize(items.size() * 16);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(&instanceData[i * 16], glm::value_ptr(items[i].model), 64);
    UploadInstances(instanceData);
}

// Draws n instances of one submesh, starting at matrix first, and returns the number of triangles
// drawn, or 0 for an empty submesh. With 36 indices and 10 instances that is 12 x 10 = 120. The
// mesh's vertex array must be bound.
int RenderSystem::Gpu::Impl::DrawInstanced(const GpuMesh& g, int subMesh, std::size_t first,
                                           std::size_t n) {
    BindInstances(first);
    const auto [firstIndex, count] = g.subMeshes[subMesh];
    if (count == 0) return 0;
    // The last-but-one argument is a byte offset into the index buffer: indices are 4 bytes, so
    // first index 36 becomes 144.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                            (void*)(std::size_t(firstIndex) * 4), GLsizei(n));
    return int(count / 3 * n);
}

// Chooses where a camera draws: its own texture, the shared scene target, or the screen target. It
// reports the size in pixels and sets currentTarget, which UseTexture checks to keep a camera from
// reading the texture it is writing.
void RenderSystem::Gpu::Impl::BindCameraTarget(const Camera& cam, int& targetW, int& targetH) {
    if (cam.targetTexture) {
        GpuTarget* t = UseTarget(*cam.targetTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        targetW = t->w;
        targetH = t->h;
        currentTarget = cam.targetTexture.get();
    } else if (useSceneTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        // Scissoring is turned off so the clear covers the whole target. Later cameras find
        // sceneUsed set and draw over what is there.
        if (!sceneUsed) {  // the first screen camera clears what the last frame left
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, sceneW, sceneH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        sceneUsed = true;
        targetW = sceneW;
        targetH = sceneH;
        currentTarget = nullptr;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        targetW = screenW;
        targetH = screenH;
        currentTarget = nullptr;
    }
}

// Turns the camera's rectangle, given as fractions of the target, into pixels and clears it. Width
// is cut at the right edge: x 0.5 and width 0.75 on an 800 pixel target give 400 pixels starting
// at 400. The result is never below one pixel in either direction.
void RenderSystem::Gpu::Impl::ClearCameraView(const Camera& cam, int targetW, int targetH) {
    const auto& rc = cam.rect;
    const int vx = int(std::lround(std::clamp(rc.x, 0.0f, 1.0f) * targetW));
    const int vy = int(std::lround(std::clamp(rc.y, 0.0f, 1.0f) * targetH));
    const int vw = std::max(
        1, int(std::lround(std::clamp(rc.width, 0.0f, 1.0f - std::clamp(rc.x, 0.0f, 1.0f)) *
                           targetW)));
    const int vh = std::max(
        1, int(std::lround(std::clamp(rc.height, 0.0f, 1.0f - std::clamp(rc.y, 0.0f, 1.0f)) *
                           targetH)));
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    // The viewport doesn't limit glClear, so the scissor keeps the clear inside this camera's
    // rectangle. It stays on until DrawCamera ends.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // With any other flag nothing is cleared, and the camera draws over the colour and depth
    // already there.
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const auto& c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Puts the opaque items first and returns how many there are, which is the index where DrawItems
// begins to blend.
std::size_t RenderSystem::Gpu::Impl::SortForDrawing() {
    // Opaque grouped by material and mesh (which is what lets batching join them);
    // blended ones from far to near.
    auto split = std::stable_partition(items.begin(), items.end(), [](const DrawItem& it) {
        return !it.material->IsTransparent();
    });
    // DrawItems joins only neighbours, so each property it compares has to be a sort key here.
    // Leaving out mirrored, for example, would scatter equal items and break up the batches.
    // Comparing materials by address is enough, because only grouping matters, not which group
    // comes first.
    std::sort(items.begin(), split, [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->EffectiveQueue(), qb = b.material->EffectiveQueue();
        if (qa != qb) return qa < qb;
        if (a.material != b.material) return a.material < b.material;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        if (a.mesh != b.mesh) return a.mesh->Id() < b.mesh->Id();
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });
    // The queue outranks distance, so a material can force its place. Within one queue, distances
    // 4, 9 and 6 are drawn as 9, 6, 4.
    std::sort(split, items.end(), [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->EffectiveQueue(), qb = b.material->EffectiveQueue();
        if (qa != qb) return qa < qb;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });
    return std::size_t(split - items.begin());
}

// Stores what all programs need for this view but uploads no uniforms; ApplyView does that when
// SetMaterial first picks each program.
void RenderSystem::Gpu::Impl::SetViewUniforms(const Mat4& viewProj, const Vec3& eye,
                                              const Light* sun, const RenderSettings& settings) {
    view.viewProj = viewProj;
    view.eye = eye;
    view.settings = settings;
    if (sun && sun->IsActiveAndEnabled()) {
        // Direction() is the way the light travels, and shading wants the way back to it.
        view.toLight = -sun->Direction();
        // Negative intensity counts as zero. Intensity 0.5 turns colour (1.0, 0.8, 0.6) into (0.5,
        // 0.4, 0.3).
        const float k = std::max(sun->intensity, 0.0f);
        view.lightColor = {sun->color.r * k, sun->color.g * k, sun->color.b * k};
    } else {
        // Without an active light the colour is black, so the direction only has to be a valid
        // unit vector.
        view.toLight = {0, 1, 0};
        view.lightColor = Vec3(0.0f);
    }
    // A new serial marks the view uniforms of every program as out of date. Clearing boundMesh as
    // well makes SetMaterial go through the program choice, where the serial is compared.
    ++view.serial;
    boundMesh = nullptr;
    glActiveTexture(GL_TEXTURE2);
    // The shadow map stays on unit 2 for the whole view; SetMaterial uses units 0, 1 and 3.
    glBindTexture(GL_TEXTURE_2D, shadowsReady ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
}

// Uploads the stored view to one program. glUniform* acts on the program in use, so glUseProgram
// must come first, as it does in SetMaterial.
void RenderSystem::Gpu::Impl::ApplyView(gpu::MeshProgram& mp) {
    Program& p = mp.prog;
    glUniformMatrix4fv(p.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniformMatrix4fv(p.Loc("u_shadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    // The offset grows with the size of a shadow texel in the world, since coarser maps need more:
    // a texel of 0.02 and shadowBias 0.05 give 0.03 + 0.05 = 0.08.
    glUniform1f(p.Loc("u_shadowNormalBias"), shadowTexelWorld * 1.5f + shadowBias);
    // One texel as a fraction of the map, 1/2048 for size 2048. The check avoids dividing by zero
    // when there is no map.
    glUniform1f(p.Loc("u_shadowTexel"), shadowSize > 0 ? 1.0f / float(shadowSize) : 0.0f);
    glUniform1f(p.Loc("u_shadowStrength"), shadowStrength);
    glUniform3f(p.Loc("u_toLight"), view.toLight.x, view.toLight.y, view.toLight.z);
    glUniform3f(p.Loc("u_lightColor"), view.lightColor.x, view.lightColor.y, view.lightColor.z);
    const auto& amb = view.settings.ambientLight;
    glUniform3f(p.Loc("u_ambient"), amb.r, amb.g, amb.b);
    glUniform3f(p.Loc("u_cameraPos"), view.eye.x, view.eye.y, view.eye.z);
    glUniform2f(p.Loc("u_fog"), view.settings.fogStart, view.settings.fogEnd);
    const auto& fc = view.settings.fogColor;
    glUniform3f(p.Loc("u_fogColor"), fc.r, fc.g, fc.b);
    mp.viewSerial = view.serial;
}

// Walks the sorted items, joins equal opaque neighbours into one instanced draw, and changes GL
// state only where an item differs from the one before. UploadItemMatrices must have run for this
// same order.
void RenderSystem::Gpu::Impl::DrawItems(std::size_t opaqueCount, bool batching, bool invertCulling,
                                        RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    Material* bound = nullptr;
    bool boundReceive = false;
    // This local hides the member of the same name: here it is the last mesh, while in SetMaterial
    // it is the current program.
    const Mesh* boundMesh = nullptr;
    GpuMesh* gm = nullptr;
    bool blending = false;
    bool usable = false;
    bool boundMirrored = false;
    std::size_t i = 0;
    while (i < items.size()) {
        const DrawItem& it = items[i];
        const bool transparent = i >= opaqueCount;
        std::size_t j = i + 1;
        // The run [i, j) shares everything but its matrix. Blended items are always drawn singly,
        // since each must land on top of the farther ones.
        if (batching && !transparent)
            while (j < opaqueCount && items[j].material == it.material &&
                   items[j].mesh == it.mesh && items[j].subMesh == it.subMesh &&
                   items[j].receiveShadows == it.receiveShadows && items[j].mirrored == it.mirrored)
                ++j;
        if (transparent != blending) {
            blending = transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        if (it.material != bound || it.receiveShadows != boundReceive) {
            usable = SetMaterial(*it.material, it.receiveShadows);
            bound = it.material;
            boundReceive = it.receiveShadows;
            // The opposite value makes the next test fail, because a new material may have another
            // cull mode even if mirrored is unchanged.
            boundMirrored = !it.mirrored;  // the culling below is set anew
        }
        if (it.mirrored != boundMirrored) {
            // Two flips cancel out: a mirrored object in a mirrored view winds clockwise again,
            // and true != true gives false.
            ApplyCull(it.material->cullMode, invertCulling != it.mirrored);
            boundMirrored = it.mirrored;
        }
        if (it.mesh != boundMesh) {
            gm = UseMesh(*it.mesh);
            boundMesh = it.mesh;
            // UseMesh binds the vertex array only when it uploads, so a cached mesh needs this. A
            // refused mesh leaves gm null, and its items are skipped below.
            if (gm) glBindVertexArray(gm->vao);
        }
        if (gm && usable) {
            // Item index i is also the index of the run's first matrix, and j - i is the number of
            // instances.
            if (const int triangles = DrawInstanced(*gm, it.subMesh, i, j - i)) {
                ++stats.drawCalls;
                ++stats.sceneDrawCalls;
                stats.triangles += triangles;
            }
        }
        i = j;
    }
    // With no vertex array bound, a later index buffer bind can't change the last mesh's.
    glBindVertexArray(0);
}

// Draws one camera from start to finish. The order matters: the target's size is needed for the
// viewport, sorting comes before the matrix upload, and the view is stored before any material is
// set.
void RenderSystem::Gpu::DrawCamera(Camera& cam, const std::vector<Renderer*>& renderers,
                                   const StaticBatches& batches, const Light* sun,
                                   const RenderSettings& settings, const QualitySettings& q,
                                   bool invertCulling, std::int64_t frameNo, RenderStats& stats) {
    auto& d = *d_;
    ++stats.cameras;
    int targetW = 0, targetH = 0;
    d.BindCameraTarget(cam, targetW, targetH);
    d.ClearCameraView(cam, targetW, targetH);

    const Mat4 view = cam.WorldToCameraMatrix();
    const Mat4 viewProj = cam.ProjectionMatrix() * view;
    const Vec3 eye = cam.transform().Position();
    const Frustum frustum(viewProj);
    // Passing null instead of the batches makes Collect take static renderers one by one.
    d.Collect(frustum, eye, renderers, q.Batching() ? &batches : nullptr, cam.cullingMask, false,
              frameNo, stats);
    const std::size_t opaqueCount = d.SortForDrawing();
    d.SetViewUniforms(viewProj, eye, sun, settings);
    d.UploadItemMatrices();
    d.DrawItems(opaqueCount, q.Batching(), invertCulling, stats);
    d.DrawParticles(frustum, view, viewProj, eye, renderers, cam.cullingMask, invertCulling,
                    frameNo, stats);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Left on, the scissor would confine the clears and draws of whatever comes next to this
    // camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
    // Once the camera is done, its texture may be sampled again, for example by a material in the
    // next camera's view.
    d.currentTarget = nullptr;
}

}  // namespace kemudi
