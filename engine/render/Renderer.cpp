/*
 * Ties renderers to the render system and decides which materials and mesh a draw uses. Enabling
 * registers a renderer, while disabling, destroying and destruction share one unregister path. Two
 * parallel lists hold the material slots and whether each is this renderer's own copy. The mesh
 * comes from DrawMesh(), on which WorldBounds() also relies: one kind of renderer reads its
 * MeshFilter, the other bakes blend shapes and keeps the result until something changes.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace kemudi {

Renderer::~Renderer() { Unregister(); }

void Renderer::OnEnable() {
    if (registered_) return;
    Graphics::System().Add(this);
    registered_ = true;
}
void Renderer::OnDisable() { Unregister(); }
void Renderer::OnDestroy() { Unregister(); }
void Renderer::Unregister() {
    if (!registered_) return;
    // Cleared first, so OnDisable, OnDestroy and the destructor can follow one another and
    // Remove() runs at most once per registration.
    registered_ = false;
    if (!Runtime::Exists()) return;
    if (auto* rs = Runtime::Current().Find<RenderSystem>()) rs->Remove(this);
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        own_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        own_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials_ = std::move(list);
    // The flags must stay as long as the slot list, since MaterialInstances() indexes both with
    // one counter.
    own_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::MaterialInstance() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!own_[0]) {
        materials_[0] = materials_[0]->Instance();
        own_[0] = true;
    }
    return materials_[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::MaterialInstances() {
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !own_[i]) {
            materials_[i] = materials_[i]->Instance();
            own_[i] = true;
        }
    return materials_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    // Slot 0 exists by now, as SetSharedMaterial() adds it to an empty list; the flag keeps
    // MaterialInstance() from copying m.
    own_[0] = true;
}

Bounds Renderer::WorldBounds() {
    const Mesh* m = DrawMesh();
    if (!m) return {transform().Position(), Vec3(0.0f)};
    return m->GetBounds().Transformed(transform().LocalToWorldMatrix());
}

bool Renderer::IsVisible() const {
    if (!Runtime::Exists()) return false;
    auto* rs = Runtime::Current().Find<RenderSystem>();
    // The frame must be above 0, so nothing counts as visible before the first rendered frame.
    return rs && visibleFrame_ >= rs->Stats().frame && rs->Stats().frame > 0;
}

void Renderer::Describe(StateWriter& w) const {
    w.Field("enabled", Enabled());
    const auto m = SharedMaterial();
    w.Field("material", m ? std::string_view(m->name) : std::string_view());
    w.Field("_EMISSION", m && m->IsKeywordEnabled("_EMISSION"));
    if (m && m->HasProperty("_MudAmount")) w.Field("_MudAmount", m->GetFloat("_MudAmount"));
}

std::shared_ptr<Mesh> MeshFilter::MeshInstance() {
    if (!sharedMesh) return nullptr;
    // Assigning another mesh to sharedMesh makes the two differ, so the next call copies that one
    // as well.
    if (sharedMesh != instanceOf_) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        instanceOf_ = sharedMesh;
    }
    return sharedMesh;
}

const Mesh* MeshRenderer::DrawMesh() {
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    return filter_ ? filter_->sharedMesh.get() : nullptr;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || !sharedMesh || index >= sharedMesh->BlendShapeCount() ||
        !std::isfinite(weight))
        return;
    // Grown on demand: setting index 3 on an empty list makes four weights, and 0 to 2 stay at 0.
    if (int(weights_.size()) <= index) weights_.resize(index + 1, 0.0f);
    if (weights_[index] == weight) return;
    weights_[index] = weight;
    dirty_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < int(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (sharedMesh) sharedMesh->ApplyBlendShapes(weights_, out);
}

const Mesh* SkinnedMeshRenderer::DrawMesh() {
    if (!sharedMesh) return nullptr;
    bool anyWeight = false;
    for (float w : weights_) anyWeight |= w != 0.0f;
    if (!anyWeight) return sharedMesh.get();
    // An edit of the mesh in place shows as a new Version(), another mesh as a new pointer, new
    // weights as dirty_. The bake overwrites baked_, so callers get the same address with new
    // contents.
    if (dirty_ || bakedFrom_ != sharedMesh.get() || bakedVersion_ != sharedMesh->Version()) {
        sharedMesh->ApplyBlendShapes(weights_, baked_);
        bakedFrom_ = sharedMesh.get();
        bakedVersion_ = sharedMesh->Version();
        dirty_ = false;
    }
    return &baked_;
}

}  // namespace kemudi
