#pragma once
// Desktop players expect Escape to leave the drive: it goes back to the menu scene.
#include "engine/core/Component.h"

namespace kemudi {

class EscapeToMenu : public Behaviour {
public:
    std::string menuScene = "Menu";

private:
    void Update() override;
};

}  // namespace kemudi
