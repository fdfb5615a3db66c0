/*
 * Turns the particles of an emitter on the same object into camera-facing quads and reports the
 * box they fill. Both paths look the emitter up afresh and bring particles to world space the same
 * way, so bounds and quads agree. Without an emitter or particles there are no quads and the box
 * has no size.
 */
#include "engine/render/ParticleRenderer.h"

#include <algorithm>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace kemudi {

ParticleRenderer::ParticleRenderer() {
    SetSharedMaterial(std::make_shared<Material>("Particles"));
    // These sprites neither cast nor receive shadows.
    shadowCastingMode = ShadowCastingMode::Off;
    receiveShadows = false;
}

const ParticleEmitter* ParticleRenderer::Emitter() const {
    // The first emitter among the components is used.
    for (auto& c : gameObject().Components())
        if (auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) return e;
    return nullptr;
}

namespace {
// Particle positions in world space: local systems move with their object.
Vec3 WorldPosition(const ParticleEmitter& e, const Particle& p, const Mat4& toWorld) {
    return e.simulationSpace == ParticleSimulationSpace::Local ? TransformPoint(toWorld, p.position)
                                                               : p.position;
}
}  // namespace

Bounds ParticleRenderer::WorldBounds() {
    const ParticleEmitter* e = Emitter();
    if (!e || e->ParticleCount() == 0) return {transform().Position(), Vec3(0.0f)};
    const Mat4& m = transform().LocalToWorldMatrix();
    const auto ps = e->Particles();
    Vec3 lo(1e30f), hi(-1e30f);
    float maxSize = 0.0f;
    for (const auto& p : ps) {
        const Vec3 w = WorldPosition(*e, p, m);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        maxSize = std::max(maxSize, p.size);
    }
    // A quad's corner lies 0.707 of its size from the centre, so 0.75 covers it at any rotation:
    // size 2 at scale 1 pads by 1.5 against the 1.414 needed.
    const Vec3 pad(maxSize * sizeScale * 0.75f);
    return Bounds::FromMinMax(lo - pad, hi + pad);
}

// Appends to out without clearing it, six vertices per particle, and returns the number of
// particles. The axes are expected to have unit length, since they are scaled by half the size.
int ParticleRenderer::BuildBillboards(const Vec3& eye, const Vec3& right, const Vec3& up,
                                      std::vector<BillboardVertex>& out) {
    const ParticleEmitter* e = Emitter();
    if (!e) return 0;
    const auto ps = e->Particles();
    if (ps.empty()) return 0;
    const Mat4& m = transform().LocalToWorldMatrix();
    order_.clear();
    for (int i = 0; i < int(ps.size()); ++i)
        order_.emplace_back(glm::length(WorldPosition(*e, ps[i], m) - eye), i);
    // Farthest first, so that nearer particles blend over those behind.
    std::sort(order_.begin(), order_.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& [dist, i] : order_) {
        const Particle& p = ps[i];
        const Vec3 c = WorldPosition(*e, p, m);
        const float h = 0.5f * p.size * sizeScale;
        const Vec3 r = right * h, u = up * h;
        const BillboardVertex q[4] = {{c - r - u, {0, 0}, p.color},
                                      {c - r + u, {0, 1}, p.color},
                                      {c + r + u, {1, 1}, p.color},
                                      {c + r - u, {1, 0}, p.color}};
        // Writes out both triangles in full, so the vertices can be drawn without an index list.
        for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(q[k]);
    }
    return int(ps.size());
}

}  // namespace kemudi
