#pragma once
// The room service's per-object component: which copy of the object this is (view id),
// who owns it, and the object's remote calls and observed streams.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/protocol/Protocol.h"
#include "net/views/Rpc.h"

namespace kemudi::net {

struct Player;

class NetworkView : public Behaviour {
public:
    NetworkView();
    ~NetworkView() override;

    // Set by the content author for scene objects (1..999, such as the chat); given by
    // the room service to instantiated objects.
    std::int32_t viewID = 0;
    // Components whose OnStreamWrite/OnStreamRead carry the object's state.
    std::vector<Ref<Component>> observed;
    // Calls without a byte array that must keep their order with this object's byte-array
    // calls (which travel on their own channel), for everyone and for later joiners.
    std::vector<std::string> callsWithBytes;

    std::int32_t OwnerActor() const { return ownerActor_; }
    bool IsSceneView() const { return IsSceneView(viewID); }
    // Owned here: the local player's object, a scene object on the master client, or
    // any object while not networked at all (offline).
    bool IsMine() const;
    // The owner's player entry (nickname, properties); null for scene objects.
    const Player* Owner() const;

    // Sends a call to the copies of this object; false (with a warning line) when it
    // cannot go, for instance outside a room.
    template <class... Ts> bool RPC(std::string_view method, RpcTarget target, const Ts&... args) {
        return SendRpc(method, target, Args{ToValue(args)...});
    }
    bool SendRpc(std::string_view method, RpcTarget target, const Args& args);

    void Describe(StateWriter& w) const override;

private:
    friend class NetworkService;
    static bool IsSceneView(std::int32_t id) { return net::IsSceneView(id); }
    void Awake() override;

    std::int32_t ownerActor_ = 0;
    bool registered_ = false;
};

}  // namespace kemudi::net
