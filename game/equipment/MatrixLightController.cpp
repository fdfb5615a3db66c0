/*
 * Steps through lists of light numbers in a routine started by OnEnable, lighting one lamp at a
 * time. Chase switches lamps through TurnOnEmission and TurnOffEmission, which record the lit one
 * in lit_, so that OnDisable knows which to put out.
 */
#include "game/equipment/MatrixLightController.h"

#include "engine/core/StateWriter.h"
#include "engine/render/Renderer.h"
#include "game/equipment/VehicleLamp.h"

namespace kemudi {

void MatrixLightController::Awake() {
    patterns = {{1, 3, 5, 6, 8}, {2, 4, 5, 7, 9}, {1, 3, 5, 7, 9}, {2, 4, 5, 6, 8}};
}

void MatrixLightController::OnEnable() { StartRoutine(Chase()); }

// Hiding stops the chase wherever it is; the light it had on must not stay lit.
void MatrixLightController::OnDisable() { TurnOffEmission(lit_); }

void MatrixLightController::TurnOnEmission(int index) {
    if (index < 0 || index >= static_cast<int>(lights.size())) return;
    SetLampLit(lights[static_cast<size_t>(index)].Get(), true);
    lit_ = index;
}

void MatrixLightController::TurnOffEmission(int index) {
    if (index < 0 || index >= static_cast<int>(lights.size())) return;
    SetLampLit(lights[static_cast<size_t>(index)].Get(), false);
    // Putting out another lamp must not lose track of the lit one. The value -1 fails the range
    // test above, so hiding with nothing lit does nothing.
    if (lit_ == index) lit_ = -1;
}

Routine MatrixLightController::Chase() {
    while (!patterns.empty()) {
        if (currentPatternIndex < 0 || currentPatternIndex >= static_cast<int>(patterns.size()))
            currentPatternIndex = 0;
        // Copied because patterns is public and may change during a wait, which would leave a
        // reference dangling.
        const std::vector<int> pattern = patterns[static_cast<size_t>(currentPatternIndex)];
        for (int light : pattern) {
            TurnOnEmission(light - 1);
            // A number beyond the lights present lights nothing but still takes its wait, so the
            // rhythm holds.
            co_await Seconds{lightOnDuration};
            TurnOffEmission(light - 1);
        }
        // Reached only after a whole pattern, so one cut short by hiding starts again from its
        // first light.
        currentPatternIndex = (currentPatternIndex + 1) % static_cast<int>(patterns.size());
    }
}

void MatrixLightController::Describe(StateWriter& w) const {
    w.Field("currentPatternIndex", currentPatternIndex);
    w.Field("lit", lit_ + 1);  // the light number now on, 0 for none
}

}  // namespace kemudi
