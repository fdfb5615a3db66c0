#include "game/parts/PlayerVehicle.h"

#include "engine/core/GameObject.h"
#include "net/views/NetworkView.h"

namespace kemudi {

GameObject* FindPlayerVehicle() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Player")) {
        const auto* view = go->GetComponent<net::NetworkView>();
        if (!view || view->IsMine()) return go;
    }
    return nullptr;
}

}  // namespace kemudi
