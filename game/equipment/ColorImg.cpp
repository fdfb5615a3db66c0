/*
 * Applies one colour of a list to an image or raw image. The other methods go through setColor,
 * which checks the index and remembers it, so indexColor is what OnEnable re-applies and
 * toogleColor switches from.
 */
#include "game/equipment/ColorImg.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

namespace kemudi {

void ColorImg::Awake() {
    if (!image) image = GetComponent<Image>();
    // A raw image is looked for only when there is no plain image.
    if (!image && !rawImage) rawImage = GetComponent<RawImage>();
    if (updateIndexZero && !colors.empty()) {
        if (image)
            colors[0] = image->color;
        else if (rawImage)
            colors[0] = rawImage->color;
    }
}

void ColorImg::OnEnable() {
    if (updateOnEnable && gameObject().ActiveInHierarchy()) setColor(indexColor);
}

void ColorImg::setColor(int index) {
    // An inactive switch or an index outside the list changes nothing, and the remembered index
    // stays.
    if (!isActive || index < 0 || index >= static_cast<int>(colors.size())) return;
    if (image) image->color = colors[static_cast<size_t>(index)];
    if (rawImage) rawImage->color = colors[static_cast<size_t>(index)];
    indexColor = index;
}

void ColorImg::toogleColor() {
    // Any index other than 0 goes back to 0, so 2 becomes 0 and not 1.
    if (colors.size() >= 2) setColor(indexColor == 0 ? 1 : 0);
}

void ColorImg::SetAll(int index) {
    Scene* scene = SceneManager::ActiveScene();
    if (!scene) return;
    for (GameObject* root : scene->RootObjects())
        for (ColorImg* c : root->GetComponentsInChildren<ColorImg>()) c->setColor(index);
}

void ColorImg::Describe(StateWriter& w) const {
    w.Field("isActive", isActive);
    w.Field("indexColor", indexColor);
}

}  // namespace kemudi
