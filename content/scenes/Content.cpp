#include "content/characters/CharacterModels.h"
#include "content/customization/CustomizationContent.h"
#include "content/equipment/EquipmentContent.h"
#include "content/online/OnlineScreens.h"
#include "content/routes/RouteContent.h"
#include "content/scenes/Scenes.h"
#include "content/world/WorldMap.h"
#include "content/shell/ShellUi.h"
#include "content/traffic/TrafficLayout.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/core/Scene.h"
#include "game/play/GameManager.h"
#include "game/shell/LoadingManager.h"

namespace kemudi::content {

void RegisterGameContent() {
    RegisterCustomizationContent();
    RegisterVehicleTemplates();
    RegisterCharacterTemplates();
    RegisterTrafficContent();
    RegisterOnlineContent();
    RegisterEquipmentContent();
    RegisterUiTheme();
    RegisterRoutes(WorldMap::Builtin());
    GameManager::LoadMenu = SceneLoading::LoadMenu;
    SceneManager::Register("Menu", BuildMenuScene);
    SceneManager::Register("Play", BuildPlayScene);
}

}  // namespace kemudi::content
