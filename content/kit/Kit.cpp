/*
 * Helpers for building scene objects in code. Box combines the others: Child creates the object
 * under its parent, AddMesh gives it a shared mesh and material, and AddBoxCollider makes it solid
 * on request. Mat and BoxMesh keep process-wide caches, so a change to a returned material or mesh
 * shows on every object that uses it.
 */
#include "content/kit/Kit.h"

#include <map>
#include <tuple>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace kemudi::content {

GameObject& Child(GameObject& parent, std::string name, const Vec3& p, const Vec3& e) {
    auto& go = GameObject::Create(std::move(name), &parent.transform());
    // The layer is copied only now; if the parent's layer changes later, SetLayerRecursive has to
    // pass it on.
    go.layer = parent.layer;
    go.transform().SetLocalPosition(p);
    go.transform().SetLocalEulerAngles(e);
    return go;
}

std::shared_ptr<Material> Mat(const std::string& name, const Color& color,
                              std::shared_ptr<Texture> texture, const std::string& shader) {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    // The name alone is the key, so colour, texture and shader count only on the first call for
    // that name.
    auto& m = cache[name];
    if (!m) {
        m = std::make_shared<Material>(shader);
        m->name = name;
        m->color = color;
        m->mainTexture = std::move(texture);
    }
    return m;
}

MeshRenderer& AddMesh(GameObject& go, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> material) {
    go.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    auto& r = go.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
}

std::shared_ptr<Mesh> BoxMesh(const Vec3& size) {
    static std::map<std::tuple<float, float, float>, std::shared_ptr<Mesh>> cache;
    // Sizes match only when all three floats are exactly equal; 1.0 and 1.001 make separate
    // meshes.
    auto& m = cache[{size.x, size.y, size.z}];
    if (!m) m = Mesh::CreateBox(size);
    return m;
}

GameObject& Box(GameObject& parent, std::string name, const Vec3& size, const Vec3& p,
                std::shared_ptr<Material> material, bool collider) {
    auto& go = Child(parent, std::move(name), p);
    AddMesh(go, BoxMesh(size), std::move(material));
    if (collider) AddBoxCollider(go, size);
    return go;
}

BoxCollider& AddBoxCollider(GameObject& go, const Vec3& size, const Vec3& center) {
    auto& c = go.AddComponent<BoxCollider>();
    c.size = size;
    c.center = center;
    return c;
}

// Overwrites the layer of the whole subtree, including children that had been given a different
// one.
void SetLayerRecursive(GameObject& go, int layer) {
    go.layer = layer;
    for (auto* c : go.transform().Children()) SetLayerRecursive(c->gameObject(), layer);
}

}  // namespace kemudi::content
