#pragma once
// Applies the stored view distance ("farClip", from the camera settings) to the play
// scene's main camera when the scene loads.
#include "engine/core/Component.h"

namespace kemudi {

class Camera;

class SceneSetup : public Behaviour {
public:
    Ref<Camera> m_MainCamera;  // content may set it; else the scene's main camera
    float currentFarClip = 0.0f;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;

private:
    bool Apply();
    bool applied_ = false;
};

}  // namespace kemudi
