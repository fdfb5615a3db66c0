#include "game/cameras/CamInvert.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace kemudi {

void CamInvert::Start() { camera = GetComponent<Camera>(); }

void CamInvert::OnPreCull() {
    if (!camera) return;
    // The mirror shows the same sky as the view it sits in (the time of day sets it).
    if (const Camera* main = Camera::Main(); main && main != camera)
        camera->backgroundColor = main->backgroundColor;
    camera->ResetWorldToCameraMatrix();
    camera->ResetProjectionMatrix();
    camera->SetProjectionMatrix(camera->ProjectionMatrix() *
                                glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)));
}

void CamInvert::OnPreRender() {
    if (camera) Graphics::System().SetInvertCulling(true);
}

void CamInvert::OnPostRender() {
    if (camera) Graphics::System().SetInvertCulling(false);
}

}  // namespace kemudi
