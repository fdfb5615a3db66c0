#pragma once
// An axis-aligned box: centre and half size. Shared by the renderer (mesh and renderer
// bounds) and physics (collider bounds), so game code sees one type.
#include <cmath>

#include "engine/math/Math.h"

namespace kemudi {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) {
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    bool Contains(const Vec3& p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(o.center - center), r = extents + o.extents;
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
    void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    // The box around this one after transforming it by m.
    Bounds Transformed(const Mat4& m) const {
        Bounds b{Vec3(m * Vec4(center, 1.0f)), Vec3(0.0f)};
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                b.extents[row] += std::abs(m[col][row]) * extents[col];
        return b;
    }
};

}  // namespace kemudi
