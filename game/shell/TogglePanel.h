#pragma once
// A button that opens and closes a drop-down panel.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class TogglePanel : public Behaviour {
public:
    Ref<GameObject> dropDownPanelObj;

    // By the panel's own flag, so a panel under a hidden parent still opens.
    void Button_ToggleDropDownPanel() {
        if (dropDownPanelObj) dropDownPanelObj->SetActive(!dropDownPanelObj->ActiveSelf());
    }
};

}  // namespace kemudi
