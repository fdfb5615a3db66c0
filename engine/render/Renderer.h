#pragma once
// What draws a mesh: MeshFilter holds the mesh, MeshRenderer draws it with its
// materials (one per sub-mesh); SkinnedMeshRenderer draws its own mesh with blend
// shape weights applied. Disabling a renderer (or its object) stops its drawing.
//
// Shared and own materials: SharedMaterial() is the material as authored, shared with
// every renderer that uses it; MaterialInstance() gives this renderer its own copy on
// first use (later calls return the same copy), so a change shows on this renderer only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace kemudi {

class Material;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    ~Renderer() override;

    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
    // This renderer's own copy of material slot 0 (made from the shared one on first use);
    // null when the renderer has no material.
    std::shared_ptr<Material> MaterialInstance();
    // Own copies of every slot.
    const std::vector<std::shared_ptr<Material>>& MaterialInstances();
    // Puts m in slot 0 as this renderer's own material.
    void SetMaterial(std::shared_ptr<Material> m);

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    // The mesh this renderer draws this frame (null: nothing).
    virtual const Mesh* DrawMesh() { return nullptr; }
    // World-space box around what is drawn.
    virtual Bounds WorldBounds();
    // Drawn by some camera in the last rendered frame.
    bool IsVisible() const;
    // State dumps: enabled, the first material's name, its "_EMISSION" and "_MudAmount".
    void Describe(StateWriter& w) const override;

    // Used by the render system.
    void MarkVisible(std::int64_t frame) { visibleFrame_ = frame; }
    int staticBatch = -1;  // the static batch that draws it (StaticBatches.h); -1: none
    virtual bool IsParticleRenderer() const { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unregister();
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;
    std::int64_t visibleFrame_ = -10;
    bool registered_ = false;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    // This object's own copy of the mesh (made on first use), to edit without touching
    // the shared one.
    std::shared_ptr<Mesh> MeshInstance();

private:
    std::shared_ptr<Mesh> instanceOf_;
};

class MeshRenderer : public Renderer {
public:
    const Mesh* DrawMesh() override;

private:
    Ref<MeshFilter> filter_;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;

    // Weights run 0..100 (100 = the shape in full); out-of-range indices are ignored.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // The mesh as drawn now, blend shapes applied.
    void BakeMesh(Mesh& out) const;

    const Mesh* DrawMesh() override;

private:
    std::vector<float> weights_;
    Mesh baked_;
    const Mesh* bakedFrom_ = nullptr;
    std::uint64_t bakedVersion_ = 0;
    bool dirty_ = true;
};

}  // namespace kemudi
