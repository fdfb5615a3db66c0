#pragma once
// A material: which shader draws it and the values it is drawn with. Materials are
// shared: renderers hold shared pointers, and a change to a shared material shows on
// every renderer that uses it. Renderer::material() gives a renderer its own copy.
//
// Shaders: "Standard" (lit by the directional light, shadows), "Unlit", "Transparent"
// (lit, alpha blended), "Unlit/Transparent", "Particles" (unlit, alpha blended).
// Properties the shaders read:
//   "_Color" / "_MainTex"   the colour and main texture (also `color`, `mainTexture`)
//   "_EMISSION" keyword     adds "_EmissionColor" (default: the material colour) so a
//                           lamp lights up even in shadow
//   "_MudAmount" 0..1       blends the dirt layer: "_MudColor" and, when set, "_MudTex"
//                           (its alpha masks where dirt sticks)
//   "_Smoothness" 0..1      size and strength of the light's highlight (default 0.2)
//   "_Cutoff" 0..1          alpha below it is discarded (0: off)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

class Texture;

enum class CullMode { Back, Front, Off };

class Material {
public:
    explicit Material(std::string shaderName = "Standard");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // A copy with its own values, named "<name> (Instance)".
    std::shared_ptr<Material> Instance() const;

    std::string name;
    std::string shader;
    std::shared_ptr<Texture> mainTexture;
    Color color{1, 1, 1, 1};
    Vec2 mainTextureScale{1.0f, 1.0f};
    Vec2 mainTextureOffset{0.0f, 0.0f};
    CullMode cullMode = CullMode::Back;
    // Draw order: below 2500 opaque (front to back), from 2500 blended (back to front).
    // -1 takes the shader's queue.
    int renderQueue = -1;

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property, const Color& fallback = {0, 0, 0, 1}) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> tex);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    void SetKeyword(std::string_view keyword, bool on) {
        on ? EnableKeyword(keyword) : DisableKeyword(keyword);
    }
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& Keywords() const { return keywords_; }

    int EffectiveQueue() const;
    bool IsTransparent() const { return EffectiveQueue() >= 2500; }
    bool IsLit() const;

private:
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
    std::vector<std::string> keywords_;
};

}  // namespace kemudi
