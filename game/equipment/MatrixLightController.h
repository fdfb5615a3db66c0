#pragma once
// A row of lamps lit one at a time in four fixed patterns, for as long as the lamp is
// shown; shown again, it goes on with the pattern after the one it was in.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class Renderer;

class MatrixLightController : public Behaviour {
public:
    std::vector<Ref<Renderer>> lights;  // light n of a pattern is lights[n - 1]
    Color emissionColor{1, 1, 1, 1};
    float lightOnDuration = 0.1f;
    std::vector<std::vector<int>> patterns;  // built on creation
    int currentPatternIndex = 0;

    // Out-of-range indices are ignored.
    void TurnOnEmission(int index);
    void TurnOffEmission(int index);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Chase();
    int lit_ = -1;
};

}  // namespace kemudi
