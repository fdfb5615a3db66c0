#pragma once
// Desktop players expect Escape to leave the drive: it goes back to the menu scene,
// unless the same press closed a dialog.
#include "engine/core/Component.h"

namespace kemudi {

class EscapeToMenu : public Behaviour {
public:
    std::string menuScene = "Menu";

private:
    void LateUpdate() override;
};

}  // namespace kemudi
