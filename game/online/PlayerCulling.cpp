/*
 * Shows or hides a vehicle by its distance from the local player's own. Start gathers the parts to
 * switch; Update waits until the local vehicle is known, then calls SetActiveState when the
 * distance crosses the limit.
 */
#include "game/online/PlayerCulling.h"

#include <any>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "net/views/NetworkService.h"
#include "net/views/NetworkView.h"

namespace kemudi {

void PlayerCulling::Start() {
    networkView = GetComponent<net::NetworkView>();
    for (auto* r : gameObject().GetComponentsInChildren<Renderer>(true)) renderers.emplace_back(r);
    for (auto* c : gameObject().GetComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
    rb = GetComponent<Rigidbody>();
}

void PlayerCulling::Update() {
    if (!localPlayer) {
        // The room logic tags the local player with its vehicle once it has one.
        // Offline there is no room service (and none is made for this).
        auto* rooms = Runtime::Current().Find<net::NetworkService>();
        const net::Player* me = rooms ? rooms->Client().LocalPlayer() : nullptr;
        if (!me) return;
        // The pointer form of any_cast gives null for an empty tag or another type instead of
        // throwing, so the search simply repeats next frame.
        if (const auto* go = std::any_cast<Ref<GameObject>>(&me->tagObject)) localPlayer = *go;
        if (!localPlayer) return;
    }
    const float d = Vector3::Distance(transform().Position(), localPlayer->transform().Position());
    const bool on = d <= hideDistance;
    // Acts only on a change: going from 390 to 410 units hides once, and later frames beyond 400
    // touch nothing.
    if (on != shown) SetActiveState(on);
}

void PlayerCulling::SetActiveState(bool on) {
    shown = on;
    for (auto& r : renderers)
        if (r) r->SetEnabled(on);
    if (rb) {
        rb->isKinematic = !on;
        rb->detectCollisions = on;
    }
}

void PlayerCulling::Describe(StateWriter& w) const {
    w.Field("shown", shown);
    w.Field("hideDistance", hideDistance);
}

}  // namespace kemudi
