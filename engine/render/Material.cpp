/*
 * Stores a material's values by property name and works out from the shader's name how it is
 * drawn. Floats, colours, textures and keywords sit in small lists searched from the front; a
 * setter overwrites an existing entry or appends one, and a getter falls back when there is none.
 * "_Color" and "_MainTex" bypass the lists and use the public members, so both ways of access see
 * the same value.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace kemudi {
namespace {
// The pointer goes into the vector, so it is good only until the next insertion.
template <class V> V* FindIn(std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}
template <class V>
const V* FindIn(const std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}
}  // namespace

// name is declared before shader and so is initialised first; the copy is taken before the string
// is moved from.
Material::Material(std::string shaderName) : name(shaderName), shader(std::move(shaderName)) {}

// The lists are copied, but textures are shared pointers, so both materials still use the same
// texture objects.
std::shared_ptr<Material> Material::Instance() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

void Material::SetFloat(std::string_view property, float value) {
    // NaN and infinity are ignored and the earlier value stays.
    if (!std::isfinite(value)) return;
    if (auto* v = FindIn(floats_, property))
        *v = value;
    else
        floats_.emplace_back(std::string(property), value);
}
float Material::GetFloat(std::string_view property, float fallback) const {
    const auto* v = FindIn(floats_, property);
    return v ? *v : fallback;
}
void Material::SetColor(std::string_view property, const Color& value) {
    if (property == "_Color") {
        color = value;
        return;
    }
    if (auto* v = FindIn(colors_, property))
        *v = value;
    else
        colors_.emplace_back(std::string(property), value);
}
Color Material::GetColor(std::string_view property, const Color& fallback) const {
    if (property == "_Color") return color;
    const auto* v = FindIn(colors_, property);
    return v ? *v : fallback;
}
// Setting null keeps the entry: GetTexture then returns null while HasProperty still says true.
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> tex) {
    if (property == "_MainTex") {
        mainTexture = std::move(tex);
        return;
    }
    if (auto* v = FindIn(textures_, property))
        *v = std::move(tex);
    else
        textures_.emplace_back(std::string(property), std::move(tex));
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    if (property == "_MainTex") return mainTexture;
    const auto* v = FindIn(textures_, property);
    return v ? *v : nullptr;
}
bool Material::HasProperty(std::string_view property) const {
    if (property == "_Color" || property == "_MainTex") return true;
    return FindIn(floats_, property) || FindIn(colors_, property) || FindIn(textures_, property);
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps the list free of duplicates.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// A queue set by hand wins over the shader's, so a "Transparent" material with renderQueue 2000
// falls below 2500 and IsTransparent() is false.
int Material::EffectiveQueue() const {
    if (renderQueue >= 0) return renderQueue;
    if (shader == "Transparent" || shader == "Unlit/Transparent" || shader == "Particles")
        return 3000;
    return 2000;
}

// Any name not listed here counts as lit, unknown ones included.
bool Material::IsLit() const {
    return shader != "Unlit" && shader != "Unlit/Transparent" && shader != "Particles";
}

}  // namespace kemudi
