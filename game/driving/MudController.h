#pragma once
// Makes the vehicle's body dirty in mud: "_MudAmount" of the body's own material rises
// while the vehicle is in an area tagged "Mud" and falls slowly afterwards; in the menu
// the body is always clean. Each entry starts one more rising sequence and each exit one
// more cleaning sequence; a rising one runs until the body is fully dirty.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Material;
class Renderer;

class MudController : public Behaviour {
public:
    Ref<Renderer> vehicleRenderer;
    std::shared_ptr<Material> vehicleMaterial;
    float mudAmount = 0.0f;
    float mudIncreaseSpeed = 0.1f;  // per second
    float cleanSpeed = 0.02f;       // per second

    void CleanImmediately();
    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Routine Increase();
    Routine Clean();
    void Apply();
};

}  // namespace kemudi
