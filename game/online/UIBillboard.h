#pragma once
// Keeps a label (a name plate) parallel to the screen: it faces the way the camera
// looks, with the camera's up, and with `scaleWithDistance` grows with its distance
// from the camera so its size on screen stays the same; beyond `growUntil` (when set) it
// keeps its size in the world, so a far one reads as far.
#include <string>

#include "engine/core/Component.h"

namespace kemudi {

class GameObject;
class Transform;

class UIBillboard : public Behaviour {
public:
    bool scaleWithDistance = false;
    float scaleMultiplier = 1.0f;
    float growUntil = 0.0f;  // metres; 0: grows at every distance
    Ref<GameObject> camTrans;  // the main camera's object; found again when it goes
    float size = 0.0f;         // the last camera distance

    // One turn (and scaling) toward the camera.
    void Face(const Transform& camera);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace kemudi
