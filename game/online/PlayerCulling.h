#pragma once
// Hides another player's vehicle that is farther from the local player's vehicle than
// `hideDistance` and takes it out of the physics (kinematic, no collisions), so far
// vehicles cost nothing and cannot be hit. The local player's vehicle is the transform
// the room logic attaches to the local player's entry when it spawns it.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class Renderer;
class Collider;
class Rigidbody;
class GameObject;

class PlayerCulling : public Behaviour {
public:
    float hideDistance = 400.0f;  // world units; exactly this far is still shown
    std::vector<Ref<Renderer>> renderers;
    std::vector<Ref<Collider>> colliders;
    Ref<Rigidbody> rb;
    Ref<net::NetworkView> networkView;
    Ref<GameObject> localPlayer;  // the local player's vehicle
    bool shown = true;

    void SetActiveState(bool on);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
