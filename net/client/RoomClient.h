#pragma once
// The game's side of the room service: connection, lobby, rooms, players, properties,
// kick, networked objects, calls and streams. Nothing happens behind the caller's back:
// every event is dispatched from Service(), on the thread that calls it.
#include <algorithm>
#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/client/StreamBeat.h"
#include "net/protocol/Messages.h"
#include "net/transport/Transport.h"

namespace kemudi::net {

enum class ClientState {
    Disconnected,
    Connecting,
    Authenticating,
    ConnectedToMaster,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnecting,
};
std::string_view ClientStateName(ClientState s);

struct ClientSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7777;
    // A server silent this long is taken as gone (the game then tries again by itself).
    double timeoutSeconds = 4;
    std::size_t maxMessageBytes = kDefaultMaxMessage;
};

struct Player {
    std::int32_t actor = 0;
    std::string nickname;
    Properties props;
    bool isLocal = false;
    // One object of the game's choosing per player, kept on this device only.
    std::any tagObject;
};

struct Room {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool hasPassword = false;
    Properties props;
    std::vector<std::string> listed;
    std::map<std::int32_t, Player> players;  // by actor number
    std::int32_t master = 0;
    int PlayerCount() const { return static_cast<int>(players.size()); }
};

// Room-service events; components register with AddListener. Every handler is optional.
class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void OnConnected() {}
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(CloseCause) {}
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(JoinError, const std::string&) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(JoinError, const std::string&) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const Player&) {}
    virtual void OnPlayerLeftRoom(const Player&) {}
    virtual void OnMasterClientSwitched(const Player&) {}
    virtual void OnPlayerPropertiesUpdate(const Player&, const Properties&) {}
    virtual void OnRoomPropertiesUpdate(const Properties&) {}
    virtual void OnPlayersOnlineUpdate(int) {}
    // An operation the server refused (not the owner, not the master, rate, ...).
    virtual void OnServerError(ErrorCode, const std::string&) {}
};

// Networked objects; implemented by the view layer (or a test double).
class ObjectHandler {
public:
    virtual ~ObjectHandler() = default;
    virtual void OnInstantiate(std::int32_t owner, std::int32_t viewId, const std::string& templ,
                               const NetVec3& position, const NetQuat& rotation) = 0;
    virtual void OnDestroy(std::int32_t viewId) = 0;
    virtual void OnRpc(std::int32_t sender, std::int32_t viewId, const std::string& method,
                       const Args& args) = 0;
    virtual void OnStream(std::int32_t sender, std::int32_t viewId, const Args& values) = 0;
};

class RoomClient final : public TransportHandler {
public:
    // Transport factory: called on each Connect; the default makes an ENet client host.
    using TransportFactory = std::function<std::unique_ptr<Transport>()>;
    using Clock = std::function<double()>;  // seconds, monotonic; the default is steady

    explicit RoomClient(TransportFactory factory = {}, Clock clock = {});
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Connection.
    bool Connect(const ClientSettings& settings);
    void Disconnect();
    // Dispatches everything received (waiting up to timeoutMs for it), then sends.
    void Service(int timeoutMs = 0);
    void Flush();  // sends what is queued now
    ClientState State() const { return state_; }
    std::string_view StateName() const { return ClientStateName(state_); }
    bool IsConnected() const;          // welcomed and not disconnecting
    bool IsConnectedAndReady() const;  // ready for a lobby or room operation
    CloseCause LastCloseCause() const { return lastCause_; }
    // The server's own words on why it closed the connection (empty when it gave none).
    const std::string& LastCloseText() const { return lastText_; }

    void SetNickName(std::string name) { nickname_ = std::move(name); }
    const std::string& NickName() const { return nickname_; }

    // Lobby.
    bool JoinLobby();
    bool LeaveLobby();
    bool InLobby() const { return state_ == ClientState::JoinedLobby; }
    int CountOfPlayers() const { return playersOnline_; }
    int CountOfRooms() const { return roomsOnline_; }

    // Rooms.
    bool CreateRoom(const std::string& name, const RoomOptions& options = {});
    bool JoinRoom(const std::string& name, const std::string& password = {});
    // The room this client was in when its connection last ended (empty: none), and a
    // join of it again, with the password it was joined or made with.
    const std::string& LostRoom() const { return lostRoom_; }
    bool RejoinLostRoom();
    bool LeaveRoom();
    bool InRoom() const { return state_ == ClientState::Joined && room_ != nullptr; }
    const Room* CurrentRoom() const { return room_.get(); }
    Player* LocalPlayer();
    const Player* MasterClient() const;
    bool IsMasterClient() const;
    std::vector<const Player*> PlayerList() const;  // in actor order
    bool SetLocalPlayerProperties(const Properties& props);
    bool SetRoomProperties(const Properties& props);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    // Asks the server to close that player's connection; only the master client may.
    bool CloseConnection(const Player& player);

    // Whether the master client's scene changes are followed; the view layer reads it.
    bool automaticallySyncScene = false;
    // Stream sends per second.
    int sendRate = 10;
    // Whether the local player's streams are due now: true once every 1 / sendRate
    // seconds while in a room, on the room clock's beats when the server keeps one.
    bool StreamsDue();
    // The room's clock in seconds as kept here; none until the server has told it.
    std::optional<double> RoomTime() const;

    // Networked objects.
    void SetObjectHandler(ObjectHandler* handler) { objects_ = handler; }
    std::int32_t AllocateViewId();  // in the local player's range; 0 when out of ids
    bool SendInstantiate(std::int32_t viewId, const std::string& templ, const NetVec3& position,
                         const NetQuat& rotation);
    bool SendDestroy(std::int32_t viewId);
    // A call with a byte array travels on the bulk channel; withBytes sends another call
    // there too, so that it keeps its order with the byte arrays of the same view.
    bool SendRpc(std::int32_t viewId, const std::string& method, RpcTarget target, const Args& args,
                 bool withBytes = false);
    bool SendStream(std::int32_t viewId, const Args& values);
    // Owner of a known view (0 for scene views and unknown ones).
    std::int32_t OwnerOf(std::int32_t viewId) const;

    void AddListener(RoomListener* l);
    void RemoveListener(RoomListener* l);

    // Round trip to the server in milliseconds (0 when not connected).
    double RoundTripMs() const;
    // "HOST:PORT" of the server connected to; a redirect changes it.
    std::string ServerAddress() const;
    // The last join or create was answered with a redirect to another server.
    bool WasRedirected() const { return redirected_; }

    void OnConnected(PeerId peer) override;
    void OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) override;
    void OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;

private:
    struct Pending {  // a call that came before its object
        std::int32_t sender;
        std::int32_t viewId;
        std::string method;
        Args args;
        std::size_t bytes;
    };

    // growth: how much longer the server's relayed form is; it must fit the limit too.
    bool SendMessage(const ClientMessage& m, Channel ch = Channel::Reliable,
                     std::size_t growth = 0);
    void Handle(const ServerMessage& m);
    template <class F> void Notify(F&& f);
    void ClearRoom(bool destroyObjects);
    void EndConnection(CloseCause cause);
    void DestroyViewsOf(std::int32_t actor);
    void DeliverPending(std::int32_t viewId);

    TransportFactory factory_;
    Clock clock_;
    StreamBeat beat_;
    std::unique_ptr<Transport> transport_;
    // Closed, destroyed once no longer dispatching.
    std::vector<std::unique_ptr<Transport>> retired_;
    PeerId server_ = kNoPeer;
    ClientSettings settings_;
    ClientState state_ = ClientState::Disconnected;
    CloseCause lastCause_ = CloseCause::None;
    CloseCause closingCause_ = CloseCause::None;  // what the server said before closing
    bool closingSaid_ = false;
    std::string closingText_, lastText_;
    std::string nickname_;
    int playersOnline_ = 0;
    int roomsOnline_ = 0;
    std::unique_ptr<Room> room_;
    std::int32_t localActor_ = 0;
    std::int32_t nextView_ = 1;
    std::unordered_map<std::int32_t, std::int32_t> views_;  // view id -> owner
    std::deque<Pending> pending_;
    std::size_t pendingBytes_ = 0;
    std::vector<RoomListener*> listeners_;
    ObjectHandler* objects_ = nullptr;
    bool lobbyBeforeJoin_ = false;

    // A join or create the server sends to another one (Redirect): the new connection is
    // made while the old one stays, so a server that cannot be reached leaves the player
    // where he was. One redirect per join, so servers can never bounce a client around.
    struct NextHandler final : TransportHandler {
        RoomClient& client;
        Transport* serving = nullptr;  // the transport being serviced
        explicit NextHandler(RoomClient& c) : client(c) {}
        // Once the move is done, what follows in the same pass is the client's own.
        bool Moved() const { return serving && client.transport_.get() == serving; }
        bool Ours(PeerId peer) const {
            return serving && client.next_.get() == serving && peer == client.nextPeer_;
        }
        void OnConnected(PeerId peer) override;
        void OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) override;
        void OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
    };
    void StartMove(const msg::Redirect& m);
    void FinishMove(const msg::Welcome& welcome);
    void MoveFailed(bool serverFull = false);
    void DropMove();
    NextHandler nextHandler_{*this};
    std::unique_ptr<Transport> next_;
    PeerId nextPeer_ = kNoPeer;
    bool redirects_ = false, nextRedirects_ = false;  // the server follows with Redirect
    bool redirected_ = false;
    bool lastIsCreate_ = false;
    msg::CreateRoom lastCreate_;
    msg::JoinRoom lastJoin_;
    std::string lostRoom_, lostPassword_;
    std::string nextAddress_;
};

// Here so that the redirect code, in a file of its own, notifies the same way.
template <class F> void RoomClient::Notify(F&& f) {
    const auto snapshot = listeners_;
    for (RoomListener* l : snapshot) {
        // A listener removed by an earlier handler is not called any more.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
    }
}

}  // namespace kemudi::net
