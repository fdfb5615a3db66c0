#pragma once
// Small helpers so a scene or template builder reads like a description:
//   auto& body = Child(root, "MeshBody", {0, 1.2f, 0});
//   AddMesh(body, BoxMesh({2.4f, 2.6f, 11.5f}), Mat("Bus Body", {0.9f, 0.9f, 0.9f}));
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace kemudi {
class Mesh;
class Material;
class Texture;
class MeshRenderer;
class BoxCollider;
}  // namespace kemudi

namespace kemudi::content {

GameObject& Child(GameObject& parent, std::string name, const Vec3& localPosition = Vec3(0.0f),
                  const Vec3& localEuler = Vec3(0.0f));
// A shared material, made once per name.
std::shared_ptr<Material> Mat(const std::string& name, const Color& color,
                              std::shared_ptr<Texture> texture = nullptr,
                              const std::string& shader = "Standard");
// A mesh filter and renderer on the object.
MeshRenderer& AddMesh(GameObject& go, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> material);
// A unit-UV box mesh of this size, shared per size.
std::shared_ptr<Mesh> BoxMesh(const Vec3& size);
// A child box with a renderer and, when asked, a matching box collider.
GameObject& Box(GameObject& parent, std::string name, const Vec3& size, const Vec3& localPosition,
                std::shared_ptr<Material> material, bool collider = false);
// Small street detail (furniture, awnings, roof plant): drawn by the views, left out of
// the minimap's top-down picture, where it would be a few pixels for the whole cost.
inline constexpr int kDetailLayer = 13;

BoxCollider& AddBoxCollider(GameObject& go, const Vec3& size, const Vec3& center = Vec3(0.0f));
void SetLayerRecursive(GameObject& go, int layer);

}  // namespace kemudi::content
