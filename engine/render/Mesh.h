#pragma once
// Triangle meshes: positions, normals, UVs, optional vertex colours, one index list per
// sub-mesh (one material each), bounds and blend shapes.
//
// Winding: a triangle's front face is the one seen with its corners going clockwise
// (left-handed world), so its normal is cross(b - a, c - a). The primitives below follow
// it; meshes made elsewhere must too, or they show their back faces culled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Math.h"
#include "engine/render/AssetStamp.h"

namespace kemudi {

// Offsets of every vertex at full weight (100).
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaVertices;
    std::vector<Vec3> deltaNormals;  // may be empty
};

class Mesh {
public:
    std::string name;

    void SetVertices(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> n);
    void SetUVs(std::vector<Vec2> uv);
    void SetColors(std::vector<Color> c);
    // Indices into the vertices, three per triangle; sub-mesh n is drawn with material n.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    void SetSubMeshCount(int count);
    void AddBlendShape(BlendShape shape);
    void Clear();

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Vec2>& UVs() const { return uv_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<std::uint32_t>& Triangles(int subMesh = 0) const;
    int SubMeshCount() const { return int(subMeshes_.size()); }
    int VertexCount() const { return int(vertices_.size()); }
    int TriangleCount() const;
    int TriangleCount(int subMesh) const { return int(Triangles(subMesh).size() / 3); }
    const std::vector<BlendShape>& BlendShapes() const { return blendShapes_; }
    int BlendShapeCount() const { return int(blendShapes_.size()); }
    int GetBlendShapeIndex(const std::string& shapeName) const;

    const Bounds& GetBounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (vertices shared by faces are averaged).
    void RecalculateNormals();
    // Whether every index is in range and the attribute arrays match the vertices; the
    // renderer refuses to draw a mesh that is not.
    bool IsValid() const;

    std::uint64_t Version() const { return version_; }
    std::uint64_t Id() const { return id_.value; }
    void MarkChanged() { version_ = NextAssetStamp(); }

    // The shape at the given weights (0..100 each) applied to this mesh's vertices and
    // normals, written into out (which keeps this mesh's UVs, colours and triangles).
    void ApplyBlendShapes(const std::vector<float>& weights, Mesh& out) const;

    // Primitives, centred on the origin with UVs 0..1 per face.
    static std::shared_ptr<Mesh> CreateBox(const Vec3& size = Vec3(1.0f));
    // A horizontal plane facing +y, width along x, depth along z; uvRepeat tiles the UVs.
    static std::shared_ptr<Mesh> CreatePlane(float width, float depth, float uvRepeat = 1.0f);
    // A quad in the xy plane facing -z (toward a default camera looking along +z).
    static std::shared_ptr<Mesh> CreateQuad(float width = 1.0f, float height = 1.0f);
    static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 16,
                                              int rings = 12);

private:
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::uint32_t>> subMeshes_{1};
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    std::uint64_t version_ = NextAssetStamp();
    AssetId id_;
};

}  // namespace kemudi
