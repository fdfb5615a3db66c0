#pragma once
// The scene's sun: a directional light shining along its transform's forward. The
// renderer uses one: the first enabled. Its shadow map size follows the quality settings.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.8f;  // 0: no darkening, 1: only ambient light in shadow
    float shadowBias = 0.05f;     // metres along the light, against shadow acne

    Vec3 Direction() const;  // where the light travels, world space

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unregister();
    bool registered_ = false;
};

}  // namespace kemudi
