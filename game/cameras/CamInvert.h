#pragma once
// The interior rear-view mirror's camera: draws a left-right mirror image, and flips
// face culling while it draws so the mirrored geometry is not culled inside out.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Camera;

class CamInvert : public Behaviour {
public:
    Ref<Camera> camera;

protected:
    void Start() override;
    void OnPreCull() override;
    void OnPreRender() override;
    void OnPostRender() override;
};

}  // namespace kemudi
