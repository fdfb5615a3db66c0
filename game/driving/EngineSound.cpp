/*
 * Maps the camera rig's mode to a variant number each frame and, when that number changes, assigns
 * the interior or exterior clip to the audio source on the same object.
 */
#include "game/driving/EngineSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/StateWriter.h"
#include "game/cameras/CameraController.h"

namespace kemudi {

void EngineSound::Start() {
    carCamera = GameObject::Find("Camera");
    if (carCamera) cameraController = carCamera->GetComponent<CameraController>();
}

void EngineSound::LateUpdate() {
    if (!cameraController) return;
    int variant = currentCamera;
    bool interior = false;
    switch (cameraController->mode) {
        case CameraController::kFollow: variant = 1; break;
        case CameraController::kOrbit: variant = 2; break;
        case CameraController::kDriver:
            variant = 3;
            interior = true;
            break;
        case CameraController::kCinematic: variant = 4; break;
        default: return;  // look-at and free keep whatever plays
    }
    // Only a change of variant touches the source.
    if (variant == currentCamera) return;
    // The field starts at 0, which no mode maps to, so the first mapped mode gets past the check
    // above. Going from follow (1) to orbit (2) assigns the exterior clip again.
    currentCamera = variant;
    if (auto* source = GetComponent<AudioSource>())
        source->clip = interior ? audioClipInt : audioClipExt;
}

void EngineSound::Describe(StateWriter& w) const { w.Field("currentCamera", currentCamera); }

}  // namespace kemudi
