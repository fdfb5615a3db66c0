#pragma once
// Templates: named factories that build a fresh object hierarchy. A template's root
// is named after it; instantiated copies are named "<name>(Clone)".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class Transform;

using TemplateFactory = std::function<void(GameObject& root)>;

// A template seen as a resource (for folders of templates such as "Traffic/").
struct TemplateAsset {
    std::string name;  // the template's registered name, e.g. "Traffic/Sedan"
};

namespace Templates {
// Registers under its name; the part after the last '/' names the root object, and the
// template is also listed as a resource in its folder.
void Register(std::string name, TemplateFactory factory);
bool Exists(std::string_view name);
std::vector<std::string> Names();
// A hierarchy built once and never awakened, so data on it can be read without a copy.
const GameObject* Prototype(std::string_view name);
}  // namespace Templates

// Builds a template into the active scene (or the scene being built). Returns null,
// with an error line, when no template has that name.
GameObject* Instantiate(std::string_view templateName, const Vec3& position = Vec3(0.0f),
                        const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);
GameObject* Instantiate(const TemplateAsset& asset, const Vec3& position = Vec3(0.0f),
                        const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);

}  // namespace kemudi
