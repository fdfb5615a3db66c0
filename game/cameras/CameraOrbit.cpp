/*
 * Spins the player by mouse travel, which is per frame already and needs no frame time.
 */
#include "game/cameras/CameraOrbit.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace kemudi {

void CameraOrbit::Update() {
    if (!player) return;
    player->transform().Rotate(Vec::Up, Input::GetAxis("Mouse X") * rotationSpeed, Space::Self);
}

}  // namespace kemudi
