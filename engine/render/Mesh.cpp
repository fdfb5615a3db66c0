/*
 * Holds mesh data on the CPU, derives bounds and normals from it and builds the primitive shapes.
 * Each change takes a fresh stamp as the mesh's version, so a holder of an older copy can tell
 * that it is out of date. The setters do not check the arrays against each other, which lets them
 * be filled in any order; IsValid does that check afterwards. The primitives collect their data in
 * a Builder, which hands it to a new mesh through the same setters.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kemudi {

// One counter serves all callers, so two meshes do not share a stamp. Relaxed order is enough
// because only uniqueness matters, not the order of other memory.
std::uint64_t NextAssetStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Mesh::SetVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    // Also renews the version, so no separate stamp is needed here.
    RecalculateBounds();
}
void Mesh::SetNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    version_ = NextAssetStamp();
}
void Mesh::SetUVs(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    version_ = NextAssetStamp();
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    version_ = NextAssetStamp();
}
void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    // Setting sub-mesh 2 on a fresh mesh makes three, with those in between left empty.
    if (subMesh >= int(subMeshes_.size())) subMeshes_.resize(subMesh + 1);
    // Drops an incomplete last triangle: 8 indices become 8 / 3 * 3 = 6.
    indices.resize(indices.size() / 3 * 3);
    subMeshes_[subMesh] = std::move(indices);
    version_ = NextAssetStamp();
}
void Mesh::SetSubMeshCount(int count) {
    // At least one sub-mesh stays; shrinking discards the triangles of those cut off.
    subMeshes_.resize(std::max(count, 1));
    version_ = NextAssetStamp();
}
void Mesh::AddBlendShape(BlendShape shape) {
    blendShapes_.push_back(std::move(shape));
    version_ = NextAssetStamp();
}
// The name and Id() stay, so this is still the same mesh with a new version.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    subMeshes_.assign(1, {});
    blendShapes_.clear();
    bounds_ = {};
    version_ = NextAssetStamp();
}

const std::vector<std::uint32_t>& Mesh::Triangles(int subMesh) const {
    // Static, so the reference returned for a sub-mesh out of range stays good after the call.
    static const std::vector<std::uint32_t> kNone;
    return subMesh >= 0 && subMesh < int(subMeshes_.size()) ? subMeshes_[subMesh] : kNone;
}

int Mesh::TriangleCount() const {
    std::size_t n = 0;
    for (auto& s : subMeshes_) n += s.size() / 3;
    return int(n);
}

int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (std::size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == shapeName) return int(i);
    return -1;
}

void Mesh::RecalculateBounds() {
    version_ = NextAssetStamp();
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

// The cross product's length is twice the triangle's area, so adding the raw products weights each
// face by size: a triangle of area 2 adds length 4, one of area 0.5 adds length 1.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.0f));
    for (auto& tris : subMeshes_)
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const auto a = tris[i], b = tris[i + 1], c = tris[i + 2];
            // Triangles can be set before vertices, so an index may be out of range here; such a
            // triangle is left out.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            const Vec3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (auto& v : n) {
        const float len = glm::length(v);
        // A vertex that no triangle uses, or whose faces cancel out, gets +y instead of a division
        // by zero.
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    version_ = NextAssetStamp();
}

// Normals, UVs and colours may be missing, but when present need one entry per vertex. A blend
// shape must have its position deltas, while its normal deltas are optional.
bool Mesh::IsValid() const {
    const std::size_t nv = vertices_.size();
    if (!normals_.empty() && normals_.size() != nv) return false;
    if (!uv_.empty() && uv_.size() != nv) return false;
    if (!colors_.empty() && colors_.size() != nv) return false;
    for (auto& tris : subMeshes_)
        for (auto i : tris)
            if (i >= nv) return false;
    for (auto& s : blendShapes_) {
        if (s.deltaVertices.size() != nv) return false;
        if (!s.deltaNormals.empty() && s.deltaNormals.size() != nv) return false;
    }
    return true;
}

// Blends on copies, so this mesh stays as it was. Shapes without a weight count as zero and
// surplus weights are ignored. Weights are not clamped: 150 applies the deltas 1.5 times.
void Mesh::ApplyBlendShapes(const std::vector<float>& weights, Mesh& out) const {
    std::vector<Vec3> v = vertices_;
    std::vector<Vec3> n = normals_;
    bool normalsMoved = false;
    for (std::size_t s = 0; s < blendShapes_.size() && s < weights.size(); ++s) {
        const float w = weights[s] / 100.0f;
        if (w == 0.0f || !std::isfinite(w)) continue;
        const auto& shape = blendShapes_[s];
        // Deltas of the wrong length are skipped, positions and normals separately.
        if (shape.deltaVertices.size() == v.size())
            for (std::size_t i = 0; i < v.size(); ++i) v[i] += shape.deltaVertices[i] * w;
        if (shape.deltaNormals.size() == n.size() && !n.empty()) {
            for (std::size_t i = 0; i < n.size(); ++i) n[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    if (normalsMoved)
        for (auto& x : n) {
            const float len = glm::length(x);
            if (len > 1e-12f) x /= len;
        }
    out.name = name;
    out.uv_ = uv_;
    out.colors_ = colors_;
    out.subMeshes_ = subMeshes_;
    out.normals_ = std::move(n);
    // Comes last because it renews out's bounds and version, which covers the arrays written
    // directly above. The blend shapes of out are not touched.
    out.SetVertices(std::move(v));
}

// ---------------------------------------------------------------- primitives

namespace {
struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;

    // A quad seen from outside along -normal: corners clockwise from the bottom-left.
    void Face(const Vec3& c, const Vec3& normal, const Vec3& up, float halfW, float halfH,
              Vec2 uvScale = {1, 1}) {
        // For CreateQuad, up +y and normal -z give cross(+y, +z) = +x, the viewer's right.
        const Vec3 right = glm::cross(up, -normal);
        const Vec3 u = right * halfW, w = up * halfH;
        // Taken before the corners are added, so the indices below point at this face's own four
        // vertices. Faces share none, which keeps box edges hard.
        const auto base = std::uint32_t(v.size());
        const Vec3 corners[4] = {c - u - w, c - u + w, c + u + w, c + u - w};
        const Vec2 uvs[4] = {{0, 0}, {0, uvScale.y}, {uvScale.x, uvScale.y}, {uvScale.x, 0}};
        for (int i = 0; i < 4; ++i) {
            v.push_back(corners[i]);
            n.push_back(normal);
            uv.push_back(uvs[i]);
        }
        // Corners run bottom-left, top-left, top-right, bottom-right, so both triangles are
        // clockwise from outside.
        for (auto i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
    }
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto m = std::make_shared<Mesh>();
        m->name = std::move(name);
        // Moves the arrays out, so a builder is good for one mesh.
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(idx));
        return m;
    }
};
}  // namespace

std::shared_ptr<Mesh> Mesh::CreateBox(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    Builder b;
    b.Face({0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
    b.Face({0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
    // On the x faces the right axis runs along z, so half the depth is the half width.
    b.Face({h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
    b.Face({-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
    b.Face({0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
    b.Face({0, -h.y, 0}, {0, -1, 0}, {0, 0, 1}, h.x, h.z);
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, float uvRepeat) {
    Builder b;
    b.Face({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, width * 0.5f, depth * 0.5f, {uvRepeat, uvRepeat});
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float width, float height) {
    Builder b;
    b.Face({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, width * 0.5f, height * 0.5f);
    return b.Finish("Quad");
}

// Lays rows of vertices from the +y pole to the -y pole. Each row repeats its first position at
// the end, so that u can reach 1 at the seam; the default 16 by 12 gives 13 * 17 = 221 vertices.
std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    Builder b;
    for (int i = 0; i <= rings; ++i) {
        const float theta = Mathf::PI * float(i) / float(rings);
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * Mathf::PI * float(j) / float(segments);
            const Vec3 dir(std::sin(theta) * std::cos(phi), std::cos(theta),
                           std::sin(theta) * std::sin(phi));
            b.v.push_back(dir * radius);
            b.n.push_back(dir);
            b.uv.push_back({float(j) / float(segments), 1.0f - float(i) / float(rings)});
        }
    }
    const auto row = std::uint32_t(segments + 1);
    auto tri = [&](std::uint32_t a, std::uint32_t c1, std::uint32_t c2) {
        const Vec3 f = glm::cross(b.v[c1] - b.v[a], b.v[c2] - b.v[a]);
        // The sum of the corners points outwards from the origin, so a negative dot product means
        // the face looks inwards, and swapping two corners turns it round.
        if (glm::dot(f, b.v[a] + b.v[c1] + b.v[c2]) < 0) std::swap(c1, c2);
        b.idx.insert(b.idx.end(), {a, c1, c2});
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t a = i * row + j, bb = a + 1, c = a + row, d = c + 1;
            // At a pole a whole row falls on one point, so one triangle of each cell there would
            // have no area and is left out.
            if (i != 0) tri(a, bb, c);
            if (i != rings - 1) tri(bb, d, c);
        }
    return b.Finish("Sphere");
}

}  // namespace kemudi
