/*
 * Merges opaque, single-material meshes below a requested root into world-space batches, so that
 * many draws become few. Requests wait in roots_ until Update() builds them; it then compares each
 * valid batch with the state recorded at building, and the first difference breaks the batch up. A
 * renderer's staticBatch is the index of its batch in batches_, so broken batches stay as empty
 * slots until none is valid. Members are raw pointers, so Forget() has to be called before a
 * batched renderer goes away.
 */
#include "engine/render/StaticBatches.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace kemudi {

StaticBatches::StaticBatches() = default;
StaticBatches::~StaticBatches() = default;

void StaticBatches::Request(GameObject& root) { roots_.emplace_back(root); }

namespace {
// One material, opaque, a plain mesh with one sub-mesh.
const Mesh* Combinable(Renderer& r) {
    // A renderer already in a batch is passed over, so overlapping roots do not put it in two.
    if (r.IsParticleRenderer() || !dynamic_cast<MeshRenderer*>(&r) || r.staticBatch >= 0)
        return nullptr;
    const auto& mats = r.SharedMaterials();
    if (mats.size() != 1 || !mats[0] || mats[0]->IsTransparent()) return nullptr;
    const Mesh* mesh = r.DrawMesh();
    if (!mesh || mesh->SubMeshCount() != 1 || mesh->VertexCount() == 0 || !mesh->IsValid())
        return nullptr;
    return mesh;
}

void Append(std::vector<Vec3>& v, std::vector<Vec3>& n, std::vector<Vec2>& uv,
            std::vector<Color>& c, std::vector<std::uint32_t>& idx, const Mesh& m,
            const Mat4& world) {
    // Where m's vertices start in the merged list; its indices are shifted by this much.
    const auto base = std::uint32_t(v.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    const bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
    const auto& mv = m.Vertices();
    const auto& mn = m.Normals();
    const auto& muv = m.UVs();
    const auto& mc = m.Colors();
    for (std::size_t i = 0; i < mv.size(); ++i) {
        v.push_back(Vec3(world * Vec4(mv[i], 1.0f)));
        // Missing normals, UVs and colours become zero, zero and white, so the four lists stay
        // equally long.
        const Vec3 nn = i < mn.size() ? normalMatrix * mn[i] : Vec3(0.0f);
        const float len = glm::length(nn);
        n.push_back(len > 1e-8f ? nn / len : Vec3(0.0f));
        uv.push_back(i < muv.size() ? muv[i] : Vec2(0.0f));
        c.push_back(i < mc.size() ? mc[i] : Color{1, 1, 1, 1});
    }
    const auto& t = m.Triangles(0);
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        // A mirrored transform turns the winding round; put it back so fronts stay fronts.
        idx.push_back(base + t[i]);
        // With base 100, triangle (0, 1, 2) gives 100, 101, 102, or 100, 102, 101 when mirrored.
        idx.push_back(base + t[mirrored ? i + 2 : i + 1]);
        idx.push_back(base + t[mirrored ? i + 1 : i + 2]);
    }
}
}  // namespace

void StaticBatches::Build(const GameObject& root, const std::vector<Renderer*>& registered) {
    using Key = std::tuple<int, int, Material*, int, bool, int>;
    std::map<Key, std::vector<Renderer*>> groups;
    for (Renderer* r : registered) {
        if (!r->IsActiveAndEnabled()) continue;
        const Transform& t = r->transform();
        if (&r->gameObject() != &root && !t.IsChildOf(root.transform())) continue;
        const Mesh* mesh = Combinable(*r);
        if (!mesh) continue;
        const Vec3 centre = mesh->GetBounds().Transformed(t.LocalToWorldMatrix()).center;
        // floor() keeps the cells equally wide around zero: with 160-metre cells x = -10 falls in
        // cell -1 and x = 10 in cell 0, where a plain cast would put both in 0. The other parts of
        // the key are what a single draw has to share.
        const Key key{int(std::floor(centre.x / kCellSize)),
                      int(std::floor(centre.z / kCellSize)),
                      r->SharedMaterials()[0].get(),
                      int(r->shadowCastingMode),
                      r->receiveShadows,
                      r->gameObject().layer};
        groups[key].push_back(r);
    }
    for (auto& [key, members] : groups) {
        if (members.size() < 2) continue;
        Batch b;
        Renderer& first = *members.front();
        b.material = first.SharedMaterials()[0];
        b.shadowCastingMode = first.shadowCastingMode;
        b.receiveShadows = first.receiveShadows;
        b.layer = first.gameObject().layer;
        b.mesh = std::make_shared<Mesh>();
        b.mesh->name = "Static batch " + b.material->name;
        std::vector<Vec3> v, n;
        std::vector<Vec2> uv;
        std::vector<Color> c;
        std::vector<std::uint32_t> idx;
        for (Renderer* r : members) {
            const Mesh& m = *r->DrawMesh();
            Append(v, n, uv, c, idx, m, r->transform().LocalToWorldMatrix());
            // The versions are noted along with the copied vertices; Update() tells by them that
            // the copy is out of date.
            b.members.push_back({r, &m, m.Version(), r->transform().Version()});
        }
        b.mesh->SetVertices(std::move(v));
        b.mesh->SetNormals(std::move(n));
        b.mesh->SetUVs(std::move(uv));
        b.mesh->SetColors(std::move(c));
        b.mesh->SetTriangles(std::move(idx));
        b.mesh->RecalculateBounds();
        b.bounds = b.mesh->GetBounds();
        b.valid = true;
        const int index = int(batches_.size());
        for (auto& m : b.members) m.renderer->staticBatch = index;
        batches_.push_back(std::move(b));
    }
}

void StaticBatches::Update(const std::vector<Renderer*>& registered) {
    auto roots = std::move(roots_);
    roots_.clear();
    for (auto& root : roots)
        if (root) Build(*root, registered);
    bool anyValid = false;
    for (auto& b : batches_) {
        if (!b.valid) continue;
        anyValid = true;
        for (const auto& m : b.members) {
            Renderer& r = *m.renderer;
            const auto& mats = r.SharedMaterials();
            // The order of the tests matters: mats[0] is read only once the size is known to be 1,
            // and m.mesh only once it is known to be the mesh still drawn, as the stored pointer
            // keeps nothing alive.
            if (r.transform().Version() != m.transformVersion || mats.size() != 1 ||
                mats[0] != b.material || r.DrawMesh() != m.mesh ||
                m.mesh->Version() != m.meshVersion || r.shadowCastingMode != b.shadowCastingMode ||
                r.receiveShadows != b.receiveShadows || r.gameObject().layer != b.layer) {
                BreakUp(b);
                break;
            }
        }
    }
    // A batch broken up in this pass still counted above, so its slot is dropped by the next
    // Update() at the earliest.
    if (!anyValid) batches_.clear();  // a scene gone: nothing refers to the old ones
}

void StaticBatches::Forget(Renderer& r) {
    if (r.staticBatch >= 0 && r.staticBatch < int(batches_.size()))
        BreakUp(batches_[r.staticBatch]);
    r.staticBatch = -1;
}

void StaticBatches::BreakUp(Batch& b) {
    // Done before the list is cleared, as it is the way back to the renderers; at -1 a later
    // request can batch them again.
    for (auto& m : b.members) m.renderer->staticBatch = -1;
    b.members.clear();
    b.mesh.reset();
    b.material.reset();
    b.valid = false;
}

}  // namespace kemudi
