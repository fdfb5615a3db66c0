#pragma once
// A button floating at one of the shown vehicle's parts in the garage: its grandparent
// object is named after the part's mod key, and a press opens that key's mod panel. It
// keeps its face turned to the camera.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class ModMenuManager;

class ModButton : public Behaviour {
public:
    std::string modName;
    Ref<ModMenuManager> menuManager;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace kemudi
