#pragma once
// On the vehicle's engine sound source: swaps between the interior and the exterior
// recording as the camera moves into and out of the cabin.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class AudioClip;
class CameraController;

class EngineSound : public Behaviour {
public:
    Ref<GameObject> carCamera;  // the scene object named "Camera"
    Ref<CameraController> cameraController;
    int currentCamera = 0;  // clip variant set: 1 follow, 2 orbit, 3 interior, 4 cinematic
    std::shared_ptr<AudioClip> audioClipInt;
    std::shared_ptr<AudioClip> audioClipExt;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace kemudi
