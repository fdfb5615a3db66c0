/*
 * Keeps a mud level that trigger contacts raise or lower over time and copies it to the body's
 * material. Start finds the renderer and, outside the menu, takes its material instance. Entering
 * or leaving a "Mud" trigger starts a routine that changes mudAmount frame by frame and calls
 * Apply after each step.
 */
#include "game/driving/MudController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace kemudi {

void MudController::Start() {
    if (!vehicleRenderer) vehicleRenderer = GetComponent<Renderer>();
    if (!vehicleRenderer) vehicleRenderer = GetComponentInChildren<Renderer>();
    if (!vehicleRenderer) Log::Warning("MudController: Renderer tidak ditemukan!");
    // The showroom's body stays clean and on its shared material, which the garage's
    // livery previews change.
    if (SceneManager::ActiveSceneName() == "Menu") return CleanImmediately();
    if (vehicleRenderer) vehicleMaterial = vehicleRenderer->MaterialInstance();
}

void MudController::Apply() {
    // The last step of a routine can overshoot, for example 0.99 + 0.02 = 1.01, so the shader
    // value is clamped while mudAmount keeps the raw sum.
    if (vehicleMaterial) vehicleMaterial->SetFloat("_MudAmount", std::clamp(mudAmount, 0.0f, 1.0f));
}

void MudController::CleanImmediately() {
    mudAmount = 0.0f;
    if (vehicleMaterial) vehicleMaterial->SetFloat("_MudAmount", 0.0f);
}

void MudController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Mud")) return;
    StartRoutine(Increase());
    Log::Info("kenalumpur");
}

void MudController::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Mud")) StartRoutine(Clean());
}

Routine MudController::Increase() {
    co_await NextFrame{};
    // At the default 0.1 per second, one routine takes about 10 seconds from 0 to 1.
    while (mudAmount < 1.0f) {
        mudAmount += Time::DeltaTime() * mudIncreaseSpeed;
        Apply();
        co_await NextFrame{};
    }
}

Routine MudController::Clean() {
    co_await NextFrame{};
    // At 0.02 per second, cleaning from 1 takes about 50 seconds.
    while (mudAmount > 0.0f) {
        mudAmount -= Time::DeltaTime() * cleanSpeed;
        Apply();
        co_await NextFrame{};
    }
}

void MudController::Describe(StateWriter& w) const { w.Field("mudAmount", mudAmount); }

}  // namespace kemudi
