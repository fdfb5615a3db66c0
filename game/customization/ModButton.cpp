/*
 * Links a floating garage button to the mod panel named by its grandparent object, and turns it
 * toward the main camera on update. The name is read once in Awake, so a later rename of the
 * grandparent does not change what a press opens.
 */
#include "game/customization/ModButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/customization/CustomCar.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

void ModButton::Awake() {
    const Transform* parent = transform().Parent();
    const Transform* grandparent = parent ? parent->Parent() : nullptr;
    modName = grandparent ? grandparent->gameObject().name : "";
    auto* button = GetComponent<Button>();
    if (!button) return;
    Ref<ModButton> self(this);
    // Earlier listeners go first, so a press runs just this handler.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self] {
        SoundManager::playClick();
        if (self && self->menuManager) self->menuManager->ShowOnly(self->modName);
    });
}

// Looking at the camera turns the back to it; half a turn about the vertical shows the face.
void ModButton::Update() {
    const Camera* cam = Camera::Main();
    if (!cam) return;
    transform().LookAt(cam->transform().Position());
    transform().Rotate(Vec3(0, 180, 0));
}

void ModButton::Describe(StateWriter& w) const { w.Field("modName", modName); }

}  // namespace kemudi
