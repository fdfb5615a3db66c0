#pragma once
// Static batching: the renderers below a root that stand still (the town, the roads)
// drawn as a few large meshes, one per material and stretch of ground, instead of one
// draw each. The render system builds them at the first frame it draws with GL after
// RenderSystem::CombineStatic(root), and keeps them only while they stay true: a
// renderer that moves, changes its mesh, material, layer or shadow settings, or is
// disabled or destroyed breaks its batch up, and its members are drawn one by one again.
// Renderers with one material, opaque, with at least one other of the same kind nearby.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"

namespace kemudi {

class GameObject;
class Material;
class Mesh;
class Renderer;
enum class ShadowCastingMode;

class StaticBatches {
public:
    // Side of the square stretches of ground a batch covers (metres), so culling still
    // leaves out what is behind the camera.
    static constexpr float kCellSize = 160.0f;

    struct Member {
        Renderer* renderer;
        const Mesh* mesh;
        std::uint64_t meshVersion, transformVersion;
    };
    struct Batch {
        std::shared_ptr<Mesh> mesh;  // in world space
        std::shared_ptr<Material> material;
        ShadowCastingMode shadowCastingMode;
        bool receiveShadows = true;
        int layer = 0;
        Bounds bounds;
        std::vector<Member> members;
        bool valid = false;
    };

    StaticBatches();
    ~StaticBatches();

    void Request(GameObject& root);
    bool Pending() const { return !roots_.empty(); }
    // Builds what was requested from the registered renderers, then breaks up every
    // batch whose members changed since.
    void Update(const std::vector<Renderer*>& registered);
    // A member going away (disabled, destroyed): its batch is broken up.
    void Forget(Renderer& r);
    const std::vector<Batch>& Batches() const { return batches_; }

private:
    void Build(const GameObject& root, const std::vector<Renderer*>& registered);
    void BreakUp(Batch& b);
    std::vector<Ref<GameObject>> roots_;
    std::vector<Batch> batches_;
};

}  // namespace kemudi
