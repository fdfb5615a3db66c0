#pragma once
// The runtime's network service: owns the room client, dispatches what arrived in the
// frame's network phase, sends observed streams after LateUpdate at the send rate, and
// maps networked objects to their views. Without a server address it connects to the
// loopback port, where the app may start a room server of its own first.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "net/client/RoomClient.h"
#include "net/views/NetworkView.h"

namespace kemudi::net {

class NetworkService final : public Service, public RoomListener, public ObjectHandler {
public:
    NetworkService();
    ~NetworkService() override;

    // The running runtime's service (created on first use).
    static NetworkService& Instance();

    RoomClient& Client() { return *client_; }

    // "HOST:PORT" of the room server; empty means the in-process server.
    bool SetServerAddress(const std::string& hostPort);
    const std::string& ServerAddress() const { return serverAddress_; }
    // Replaces how connections are made (tests use the loopback); only while disconnected.
    void SetTransportFactory(RoomClient::TransportFactory factory, ClientSettings settings);
    // Connects with the configured settings and the client's nickname; without an
    // address, to the loopback port after asking for a local server there.
    bool ConnectUsingSettings();

    // Starts a room server on this machine at the loopback port, or says why it could
    // not (then the port is tried anyway: another game may serve it). Set by the app.
    using LocalServerStart = std::function<bool(std::uint16_t port, std::string& why)>;
    static void SetLocalServerStart(LocalServerStart start) {
        localServerStart_ = std::move(start);
    }

    // Builds the template here, as the local player's object, and on every other copy
    // of the room (buffered for later joiners). Null outside a room or without the
    // template. The first NetworkView the template builds (put it on the root, first)
    // takes the object's view id.
    GameObject* Instantiate(std::string_view templateName, const Vec3& position,
                            const Quat& rotation);
    // Destroys a networked object of the local player here and on every copy.
    bool Destroy(GameObject& object);

    NetworkView* Find(std::int32_t viewId) const;
    std::int32_t LocalActor() const;

    // Engine hooks.
    void NetworkDispatch() override;
    void StreamsOut() override;

    // Room events kept for the views.
    void OnServerError(ErrorCode code, const std::string& text) override;

    // Objects from the room client.
    void OnInstantiate(std::int32_t owner, std::int32_t viewId, const std::string& templ,
                       const NetVec3& position, const NetQuat& rotation) override;
    void OnDestroy(std::int32_t viewId) override;
    void OnRpc(std::int32_t sender, std::int32_t viewId, const std::string& method,
               const Args& args) override;
    void OnStream(std::int32_t sender, std::int32_t viewId, const Args& values) override;

private:
    friend class NetworkView;
    struct Claim {
        std::int32_t viewId = 0, owner = 0;
        bool taken = false;
    };
    void Register(NetworkView& view);
    void Unregister(NetworkView& view);
    GameObject* Build(std::string_view templ, const Vec3& pos, const Quat& rot, std::int32_t viewId,
                      std::int32_t owner);

    std::unique_ptr<RoomClient> client_;
    std::string serverAddress_;
    ClientSettings settings_;
    bool customTransport_ = false;
    static inline LocalServerStart localServerStart_;
    bool localServerStarted_ = false;
    std::unordered_map<std::int32_t, Ref<NetworkView>> views_;
    std::unordered_map<std::int32_t, Ref<GameObject>>
        instantiated_;        // root of each networked object
    Claim* claim_ = nullptr;  // the view id an instantiation in progress hands out
};

}  // namespace kemudi::net
