#include "content/kit/MeshBuilder.h"

#include <cmath>

namespace kemudi::content {

void MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Vec2 uvMin,
                       Vec2 uvMax) {
    // The normal points to the side from which a, b, c run clockwise. For a = (-1, 1, -1), b =
    // (-1, 1, 1), c = (1, 1, 1) the cross product is (0, 4, 0), so it points up. These three
    // corners must not lie on one line; d plays no part.
    const Vec3 n = Vector3::Normalized(glm::cross(b - a, c - a));
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const Vec3& p : {a, b, c, d}) {
        vertices_.push_back(p);
        normals_.push_back(n);
    }
    uvs_.push_back({uvMin.x, uvMin.y});
    uvs_.push_back({uvMin.x, uvMax.y});
    uvs_.push_back({uvMax.x, uvMax.y});
    uvs_.push_back({uvMax.x, uvMin.y});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void MeshBuilder::Box(const Vec3& c, const Vec3& size, const Quat& r, float uvPerMetre,
                      bool bottom) {
    const Vec3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return c + r * Vec3(x * h.x, y * h.y, z * h.z); };
    auto uv = [&](float w, float hgt) {
        return uvPerMetre > 0 ? Vec2(w * uvPerMetre, hgt * uvPerMetre) : Vec2(1, 1);
    };
    // Each face: corners clockwise seen from outside.
    Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), {0, 0}, uv(size.x, size.z));  // top
    if (bottom)
        Quad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), {0, 0}, uv(size.x, size.z));
    Quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), {0, 0},
         uv(size.x, size.y));  // back (-z)
    Quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), {0, 0},
         uv(size.x, size.y));  // front (+z)
    Quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), {0, 0},
         uv(size.z, size.y));  // left (-x)
    Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), {0, 0},
         uv(size.z, size.y));  // right (+x)
}

void MeshBuilder::Cylinder(const Vec3& base, float radius, float height, int segments) {
    const float step = 2.0f * Mathf::PI / segments;
    for (int i = 0; i < segments; ++i) {
        const float a0 = i * step, a1 = (i + 1) * step;
        const Vec3 p0 = base + Vec3(std::sin(a0) * radius, 0, std::cos(a0) * radius);
        const Vec3 p1 = base + Vec3(std::sin(a1) * radius, 0, std::cos(a1) * radius);
        const Vec3 up(0, height, 0);
        // The quad starts at p1, so u goes from (i + 1) / segments down to i / segments, and the
        // texture wraps once around the side.
        Quad(p1, p1 + up, p0 + up, p0, {float(i + 1) / segments, 0}, {float(i) / segments, 1});
        // The centre is passed as both a and d: the first triangle gives the area and the normal,
        // the second collapses to nothing.
        const Vec3 top = base + up;
        // Top cap as a thin quad fan (degenerate quads keep one code path).
        Quad(top, p0 + up, p1 + up, top);
    }
}

void MeshBuilder::Wheel(const Vec3& center, float radius, float width, int segments) {
    MeshBuilder m;
    m.Cylinder(Vec3(0, -width * 0.5f, 0), radius, width, segments);
    // Bottom cap.
    const float step = 2.0f * Mathf::PI / segments;
    for (int i = 0; i < segments; ++i) {
        const float a0 = i * step, a1 = (i + 1) * step;
        const Vec3 b(0, -width * 0.5f, 0);
        // The a1 point comes before the a0 point, the reverse of the top cap, which turns the
        // normal down.
        m.Quad(b, b + Vec3(std::sin(a1) * radius, 0, std::cos(a1) * radius),
               b + Vec3(std::sin(a0) * radius, 0, std::cos(a0) * radius), b);
    }
    // Stand the cylinder's axis along x.
    const Mat4 xf = TRS(center, Quaternion::Euler(0, 0, 90), Vec3(1.0f));
    // Only the wheel's own vertices are turned, which is why it was built apart from the ones
    // already collected.
    for (size_t i = 0; i < m.vertices_.size(); ++i) {
        m.vertices_[i] = TransformPoint(xf, m.vertices_[i]);
        m.normals_[i] = glm::normalize(TransformVector(xf, m.normals_[i]));
    }
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), m.vertices_.begin(), m.vertices_.end());
    normals_.insert(normals_.end(), m.normals_.begin(), m.normals_.end());
    uvs_.insert(uvs_.end(), m.uvs_.begin(), m.uvs_.end());
    for (auto i : m.indices_) indices_.push_back(base + i);
}

void MeshBuilder::Sphere(const Vec3& center, float radius, int segments, int rings) {
    auto mesh = Mesh::CreateSphere(radius, segments, rings);
    Append(*mesh, TRS(center, Quat(1, 0, 0, 0), Vec3(1.0f)));
}

void MeshBuilder::Append(const Mesh& mesh, const Mat4& xf) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& uv = mesh.UVs();
    for (size_t i = 0; i < v.size(); ++i) {
        vertices_.push_back(TransformPoint(xf, v[i]));
        // A mesh with too few normals or UVs is filled up with an upward normal and zero UVs,
        // keeping the arrays in step.
        normals_.push_back(i < n.size() ? glm::normalize(TransformVector(xf, n[i]))
                                        : Vec3(0, 1, 0));
        uvs_.push_back(i < uv.size() ? uv[i] : Vec2(0));
    }
    for (int s = 0; s < mesh.SubMeshCount(); ++s)
        for (auto i : mesh.Triangles(s)) indices_.push_back(base + i);
}

// Leaves the builder as it was, so it can grow further and build again.
std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->SetVertices(vertices_);
    m->SetNormals(normals_);
    m->SetUVs(uvs_);
    m->SetTriangles(indices_);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> MeshBuilder::Painted(
    const std::vector<std::pair<const MeshBuilder*, Color>>& parts, std::string name) {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<Color> c;
    std::vector<std::uint32_t> idx;
    for (const auto& [mb, colour] : parts) {
        const auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), mb->vertices_.begin(), mb->vertices_.end());
        n.insert(n.end(), mb->normals_.begin(), mb->normals_.end());
        uv.insert(uv.end(), mb->uvs_.begin(), mb->uvs_.end());
        c.insert(c.end(), mb->vertices_.size(), colour);
        for (std::uint32_t i : mb->indices_) idx.push_back(base + i);
    }
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetColors(std::move(c));
    m->SetTriangles(std::move(idx));
    m->RecalculateBounds();
    return m;
}

}  // namespace kemudi::content
