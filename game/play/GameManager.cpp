#include "game/play/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Templates.h"
#include "engine/ui/CanvasGroup.h"
#include "game/play/ButtonManager.h"

namespace kemudi {

void GameManager::Awake() {
    // A vehicle already in the scene (placed by the content author) is the player's.
    if (!GameObject::FindWithTag("Player")) SpawnVehicle();
    if (PanelKontrol) PanelKontrol->SetActive(true);
}

void GameManager::SpawnVehicle() {
    if (Vehicle.empty()) {
        Log::Error("GameManager: no vehicle templates to spawn");
        return;
    }
    int id = prefs::VehicleID.Get();
    // A stored number can outlive its vehicle (an update that removed one): the first
    // vehicle is always there.
    if (id < 0 || id >= static_cast<int>(Vehicle.size())) {
        Log::Warning("VehicleID " + std::to_string(id) + " is not in the vehicle list (" +
                     std::to_string(Vehicle.size()) + " vehicles); spawning vehicle 0");
        id = 0;
    }
    Vec3 position(0.0f);
    Quat rotation(1, 0, 0, 0);
    if (Spawnpoint) {
        position = Spawnpoint->transform().Position();
        rotation = Spawnpoint->transform().Rotation();
    } else {
        Log::Error("GameManager: no Spawnpoint; spawning at the origin");
    }
    GameObject* vehicle = Instantiate(Vehicle[static_cast<size_t>(id)], position, rotation);
    if (!vehicle) return;  // Instantiate has said why
    Player = vehicle;
    if (buttonManager) buttonManager->Player = vehicle;
}

void GameManager::ButtonHideControl() {
    const bool wasHidden = isKontrol;
    isKontrol = !wasHidden;
    // Only the alpha changes: the invisible panel keeps taking touches.
    if (!PanelKontrol) return;
    if (auto* group = PanelKontrol->GetComponent<CanvasGroup>())
        group->alpha += wasHidden ? 1.0f : -1.0f;
}

void GameManager::TombolMenu() {
    if (LoadMenu) {
        LoadMenu();
        return;
    }
    SceneManager::LoadAsync("Menu");
}

void GameManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("isKontrol", isKontrol);
}

}  // namespace kemudi
