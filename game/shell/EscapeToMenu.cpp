#include "game/shell/EscapeToMenu.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace kemudi {

void EscapeToMenu::Update() {
    if (Input::GetKeyDown("Escape") && SceneManager::Exists(menuScene)) {
        SceneManager::LoadAsync(menuScene);
        SetEnabled(false);  // one request is enough
    }
}

}  // namespace kemudi
