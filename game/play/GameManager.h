#pragma once
// The offline play scene's spawner: puts the chosen vehicle at the spawn point and hands
// it to the button hub before anyone's first frame; also the hide-controls toggle and the
// way back to the menu. It sits in the offline group, so it never runs online.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class ButtonManager;

class GameManager : public Behaviour {
public:
    Ref<ButtonManager> buttonManager;
    // Vehicle templates by vehicle number ("VehicleID"), the same order as the menu's.
    std::vector<std::string> Vehicle;
    Ref<GameObject> Spawnpoint;
    Ref<GameObject> PanelKontrol;  // carries the canvas group used for hiding
    Ref<GameObject> Player;
    bool isKontrol = false;  // true while the panel is hidden

    // The scene flow's way back to the menu (fade, progress, interstitial), set by the
    // shell; until it is, the menu scene is loaded directly.
    static inline std::function<void()> LoadMenu;

    void ButtonHideControl();
    void TombolMenu();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    void SpawnVehicle();
};

}  // namespace kemudi
