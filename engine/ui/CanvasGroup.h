#pragma once
// Fades and switches a whole branch of UI: its alpha multiplies the drawing of every
// graphic below it, `interactable` false makes the selectables below ignore input and
// `blocksRaycasts` false lets pointers pass through. Alpha 0 hides a branch but it
// still takes touches (an invisible steering wheel keeps working).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace kemudi {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Describe(StateWriter& w) const override;
};

// The combined state of the groups above (and on) an object.
struct CanvasGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
CanvasGroupState GroupStateOf(const GameObject& go);

// The same for one object asked every frame: the groups above it are looked up again
// only when the objects or components change, their fields are read each time.
class GroupStateCache {
public:
    CanvasGroupState Of(const GameObject& go);

private:
    std::uint64_t builtFor_ = ~std::uint64_t(0);
    const GameObject* object_ = nullptr;
    std::vector<const CanvasGroup*> groups_;  // the object's first, a null after each object
};

}  // namespace kemudi
