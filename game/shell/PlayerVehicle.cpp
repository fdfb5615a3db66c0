/*
 * Searches by tag on each call and keeps no result; callers store it and ask again while it is
 * null.
 */
#include "game/shell/PlayerVehicle.h"

#include "engine/core/Prefs.h"
#include "net/views/NetworkView.h"

namespace kemudi {

GameObject* FindPlayerVehicle() {
    if (Prefs::GetString("GameType") != "Online") return GameObject::FindWithTag("Player");
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Player"))
        if (auto* view = go->GetComponent<net::NetworkView>(); view && view->IsMine()) return go;
    // Online, the own vehicle may not have spawned yet.
    return nullptr;
}

}  // namespace kemudi
