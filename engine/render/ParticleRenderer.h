#pragma once
// Draws the particles of the particle system on the same object as camera-facing
// quads (mud, exhaust smoke): each particle's size and colour, times the material's
// colour and main texture (a soft round spot when it has none). Alpha blended after
// the opaque scene; particles of one system are drawn far to near.
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

namespace kemudi {

class ParticleEmitter;

struct BillboardVertex {
    Vec3 position{0.0f};
    Vec2 uv{0.0f};
    Color color{};
};

class ParticleRenderer : public Renderer {
public:
    ParticleRenderer();

    // Multiplies every particle's size.
    float sizeScale = 1.0f;

    bool IsParticleRenderer() const override { return true; }
    Bounds WorldBounds() override;

    // The emitter drawn: the first one on this object (a ParticleSystem), or null.
    const ParticleEmitter* Emitter() const;
    // Appends two triangles per particle (six vertices), far ones first; returns the
    // number of particles.
    int BuildBillboards(const Vec3& eye, const Vec3& right, const Vec3& up,
                        std::vector<BillboardVertex>& out);

private:
    std::vector<std::pair<float, int>> order_;
};

}  // namespace kemudi
