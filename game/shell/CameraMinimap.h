#pragma once
// The minimap's camera: above the player, looking straight down, turned with the player,
// drawing into the minimap's texture.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class CameraMinimap : public Behaviour {
public:
    Ref<GameObject> Player;          // empty: the player's vehicle, looked up until found
    Vec3 offset{5.0f, 30.0f, 0.0f};  // world metres from the player

protected:
    void LateUpdate() override;
};

}  // namespace kemudi
