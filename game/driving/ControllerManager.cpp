#include "game/driving/ControllerManager.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

void ControllerManager::Awake() {
    const std::string controller = prefs::Controller.Get();
    const bool wheel = controller != "Arrow" && controller != "Tilt";
    const bool arrows = controller == "Arrow";
    if (SteeringWheel) SteeringWheel->SetActive(wheel);
    if (Arrows) Arrows->SetActive(arrows);
}

void ControllerManager::Describe(StateWriter& w) const {
    w.Field("SteeringWheel", SteeringWheel && SteeringWheel->ActiveSelf());
    w.Field("Arrows", Arrows && Arrows->ActiveSelf());
}

}  // namespace kemudi
