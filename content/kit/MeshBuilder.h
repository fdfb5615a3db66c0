#pragma once
// Builds low-poly meshes from boxes, quads and cylinders, merged into one mesh so a
// whole street's kerbs or a block's buildings draw in one call.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace kemudi::content {

class MeshBuilder {
public:
    // A quad with corners clockwise as seen from its front; UVs run u along a->d, v along a->b.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Vec2 uvMin = {0, 0},
              Vec2 uvMax = {1, 1});
    // A box centred at `center`, turned by `rotation`; UVs per face scaled by uvPerMetre
    // (0: each face 0..1).
    void Box(const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0),
             float uvPerMetre = 0.0f, bool bottom = false);
    // Upright cylinder standing on `base`; caps included.
    void Cylinder(const Vec3& base, float radius, float height, int segments = 10);
    // A cylinder lying along x (a wheel), centred at `center`.
    void Wheel(const Vec3& center, float radius, float width, int segments = 14);
    void Sphere(const Vec3& center, float radius, int segments = 8, int rings = 6);
    void Append(const Mesh& mesh, const Mat4& transform);
    bool Empty() const { return vertices_.empty(); }
    std::shared_ptr<Mesh> Build(std::string name) const;
    // Several builders as one mesh, each part in its own vertex colour: many small
    // things of plain colours drawn with one untextured material (one draw, one batch).
    static std::shared_ptr<Mesh> Painted(
        const std::vector<std::pair<const MeshBuilder*, Color>>& parts, std::string name);

private:
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec2> uvs_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace kemudi::content
