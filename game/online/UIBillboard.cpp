#include "game/online/UIBillboard.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"

namespace kemudi {

namespace {
GameObject* MainCamera() {
    Camera* cam = Camera::Main();
    return cam ? &cam->gameObject() : nullptr;
}
}  // namespace

void UIBillboard::Awake() { camTrans = MainCamera(); }

void UIBillboard::Face(const Transform& camera) {
    Transform& trans = transform();
    trans.LookAt(trans.Position() + camera.Forward(), camera.Up());
    if (scaleWithDistance) {
        size = Vector3::Distance(camera.Position(), trans.Position());
        const float grown = growUntil > 0.0f ? std::min(size, growUntil) : size;
        trans.SetLocalScale(Vec3(1.0f) * grown * scaleMultiplier / 100.0f);
    }
}

// After the cameras have moved for the frame.
void UIBillboard::LateUpdate() {
    if (!camTrans) camTrans = MainCamera();
    if (camTrans) Face(camTrans->transform());
}

void UIBillboard::Describe(StateWriter& w) const {
    w.Field("scaleWithDistance", scaleWithDistance);
    w.Field("size", size);
}

}  // namespace kemudi
