#include "content/online/OnlineScreens.h"
#include "content/scenes/Scenes.h"
#include "content/traffic/TrafficLayout.h"
#include "content/vehicles/VehicleTemplates.h"
#include "engine/core/Scene.h"
#include "game/driving/GameManager.h"

namespace kemudi::content {

void RegisterGameContent() {
    RegisterVehicleTemplates();
    RegisterTrafficContent();
    RegisterOnlineContent();
    GameManager::LoadMenu = [] { SceneManager::LoadAsync("Menu"); };
    SceneManager::Register("Menu", BuildMenuScene);
    SceneManager::Register("Play", BuildPlayScene);
}

}  // namespace kemudi::content
