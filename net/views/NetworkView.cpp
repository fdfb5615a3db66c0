/*
 * Gives an object its identity in the room and answers who controls it. A view tries to register
 * in its constructor, where an instantiation's id is waiting, and again in Awake for scene
 * objects. Ownership is worked out on each call from the client's current state, so it changes
 * with the master client and with leaving the room.
 */
#include "net/views/NetworkView.h"
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "net/views/NetworkService.h"

namespace kemudi::net {

namespace {
// Looks the service up without creating it, so views made or destroyed with no runtime or no
// service do not bring one into being.
NetworkService* Existing() {
    return Runtime::Exists() ? Runtime::Current().Find<NetworkService>() : nullptr;
}
}  // namespace

NetworkView::NetworkView() {
    // An instantiation by the room service hands out its view id while the template is
    // being built, so every component sees it from its own Awake on.
    if (auto* s = Existing()) s->Register(*this);
}

NetworkView::~NetworkView() {
    if (!registered_) return;
    if (auto* s = Existing()) s->Unregister(*this);
}

void NetworkView::Awake() {
    // A scene view's authored id is not there yet in the constructor, so it registers here.
    // Instance() creates the service if this is its first use.
    if (!registered_ && IsSceneView()) NetworkService::Instance().Register(*this);
}

bool NetworkView::IsMine() const {
    auto* s = Existing();
    // Outside a room an object that still has another player's number is not ours: an instantiated
    // view with owner 3 gives false, one with owner 0 gives true.
    if (!s || !s->Client().InRoom()) return viewID == 0 || IsSceneView() || ownerActor_ == 0;
    if (IsSceneView()) return s->Client().IsMasterClient();
    if (viewID == 0) return true;
    return ownerActor_ == s->LocalActor();
}

const Player* NetworkView::Owner() const {
    auto* s = Existing();
    // The pointer leads into the room's player table, so fetch it again rather than keep it.
    if (!s || !s->Client().CurrentRoom() || ownerActor_ == 0) return nullptr;
    const auto& players = s->Client().CurrentRoom()->players;
    auto it = players.find(ownerActor_);
    return it == players.end() ? nullptr : &it->second;
}

bool NetworkView::SendRpc(std::string_view method, RpcTarget target, const Args& args) {
    auto* s = Existing();
    const std::string name(method);
    if (!s || !s->Client().InRoom()) {
        Log::Warning("RPC " + name + " not sent: not in a room");
        return false;
    }
    if (viewID == 0) {
        Log::Warning("RPC " + name + " not sent: " + gameObject().name + " has no view id");
        return false;
    }
    // Matched by exact method name; the flag asks the client to keep this call in order with the
    // object's byte-array calls.
    const bool withBytes =
        std::find(callsWithBytes.begin(), callsWithBytes.end(), name) != callsWithBytes.end();
    if (!s->Client().SendRpc(viewID, name, target, args, withBytes)) {
        Log::Warning("RPC " + name + " not sent: arguments cannot travel");
        return false;
    }
    return true;
}

void NetworkView::Describe(StateWriter& w) const {
    w.Field("viewID", static_cast<int>(viewID));
    w.Field("owner", static_cast<int>(ownerActor_));
    w.Field("isMine", IsMine());
}

}  // namespace kemudi::net
