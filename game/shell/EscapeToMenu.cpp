/*
 * Loads the menu scene on an Escape press that no dialog used, in LateUpdate so that
 * KeyboardNavigation::Update has already stamped the press.
 */
#include "game/shell/EscapeToMenu.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/LoadingManager.h"

namespace kemudi {

void EscapeToMenu::LateUpdate() {
    if (Input::GetKeyDown("Escape") && !KeyboardNavigation::EscapeUsed() &&
        SceneManager::Exists(menuScene)) {
        SceneLoading::LoadMenu();
        SetEnabled(false);  // one request is enough
    }
}

}  // namespace kemudi
