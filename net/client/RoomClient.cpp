#include "net/client/RoomClient.h"

#include "net/protocol/Batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "net/transport/EnetTransport.h"

namespace kemudi::net {

namespace {
// One NaN or infinity in any component makes the whole value fail in the overloads below.
bool Finite(float f) { return std::isfinite(f); }
bool Finite(const NetVec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const NetQuat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
// The server refuses non-finite numbers as malformed, and closes a peer that keeps
// sending them; such a message never leaves here.
bool Finite(const Args& args) {
    // Each value is read only after its type is known; types without floating-point parts pass
    // unchecked.
    for (const auto& a : args) {
        if (a.Is(ValueType::Float) && !Finite(a.AsFloat())) return false;
        if (a.Is(ValueType::Vec3) && !Finite(a.AsVec3())) return false;
        if (a.Is(ValueType::Quat) && !Finite(a.AsQuat())) return false;
    }
    return true;
}
// Calls that came before their object are held this long at most.
constexpr std::size_t kMaxPendingCalls = 256;
// Whichever of the two limits is reached first counts; a call beyond it is dropped when it
// arrives.
constexpr std::size_t kMaxPendingBytes = 4 * 1024 * 1024;
}  // namespace

std::string_view ClientStateName(ClientState s) {
    switch (s) {
        case ClientState::Disconnected: return "Disconnected";
        case ClientState::Connecting: return "Connecting";
        case ClientState::Authenticating: return "Authenticating";
        case ClientState::ConnectedToMaster: return "ConnectedToMaster";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
    }
    return "Unknown";
}

namespace {
// The default clock. Its zero point is arbitrary, so only differences between two readings mean
// anything.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// An empty clock falls back to the steady one, and an empty factory makes Connect and StartMove
// use ENet.
RoomClient::RoomClient(TransportFactory factory, Clock clock)
    : factory_(std::move(factory)), clock_(clock ? std::move(clock) : Clock(SteadySeconds)) {}

std::optional<double> RoomClient::RoomTime() const {
    return room_ ? beat_.RoomTime(clock_()) : std::nullopt;
}

bool RoomClient::StreamsDue() {
    if (!InRoom()) return false;
    // 0 means there is no measurement, which must not be fed in as a perfect link. beat_ works in
    // seconds, so 60 ms goes in as 0.06.
    if (const double rtt = RoundTripMs(); rtt > 0) beat_.RoundTrip(rtt / 1000);
    return beat_.Due(clock_(), sendRate);
}

RoomClient::~RoomClient() {
    // A polite goodbye where there is a connection; the host goes with the client.
    if (transport_ && server_ != kNoPeer && state_ != ClientState::Connecting) {
        // Flushed at once, because no Service call follows to send it. Listeners are not told.
        transport_->Disconnect(server_, 0);
        transport_->Flush();
    }
}

// Null and repeated listeners are ignored, so an event reaches a listener once.
void RoomClient::AddListener(RoomListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
        listeners_.push_back(l);
}

void RoomClient::RemoveListener(RoomListener* l) { std::erase(listeners_, l); }

// True means only that the attempt has begun; the outcome arrives through OnConnected or
// OnDisconnected during a later Service. On false the cause is in lastCause_ and no listener is
// called.
bool RoomClient::Connect(const ClientSettings& settings) {
    if (state_ != ClientState::Disconnected) return false;
    settings_ = settings;
    if (transport_) retired_.push_back(std::move(transport_));
    DropMove();
    // Whether redirects are understood is a matter of each server, so it must be announced again
    // on this connection.
    redirects_ = false;
    redirected_ = false;
    transport_ = factory_ ? factory_() : EnetTransport::CreateClient(settings.maxMessageBytes);
    if (!transport_) {
        lastCause_ = CloseCause::ConnectFailed;
        return false;
    }
    server_ = transport_->Connect(settings.host, settings.port);
    if (server_ == kNoPeer) {
        lastCause_ = CloseCause::ConnectFailed;
        retired_.push_back(std::move(transport_));
        return false;
    }
    transport_->SetPeerTimeout(server_, settings.timeoutSeconds);
    // Forgets what an earlier server said on closing, or it would be taken as the reason this
    // connection ends.
    closingSaid_ = false;
    closingCause_ = CloseCause::None;
    closingText_.clear();
    state_ = ClientState::Connecting;
    return true;
}

void RoomClient::Disconnect() {
    if (state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return;
    if (state_ == ClientState::Connecting) {
        // Not connected yet: nothing to say goodbye to.
        transport_->Drop(server_);
        // Listeners hear OnDisconnected before this call returns, unlike in the path below.
        EndConnection(CloseCause::None);
        return;
    }
    transport_->Disconnect(server_, 0);
    transport_->Flush();
    // The room and its objects stay until the transport reports the end and OnDisconnected clears
    // them.
    state_ = ClientState::Disconnecting;
}

void RoomClient::Service(int timeoutMs) {
    if (transport_) {
        // A handler may end the connection or swap the transport during the call. The old one
        // still exists in retired_, but it is no longer ours to flush, hence the comparison
        // afterwards.
        Transport* t = transport_.get();
        t->Service(*this, timeoutMs);
        if (transport_.get() == t) t->Flush();
    }
    // The second connection of a redirect, possibly opened by the call above. Its timeout is 0, so
    // it adds no waiting.
    if (next_) {
        Transport* t = next_.get();
        // Marks whose events are being dispatched, also after FinishMove has moved that transport
        // out of next_.
        nextHandler_.serving = t;
        t->Service(nextHandler_, 0);
        nextHandler_.serving = nullptr;
        if (next_.get() == t) t->Flush();
    }
    // Both dispatches have returned, so nothing of these transports is running. For the same
    // reason a handler must not call Service: the inner call could destroy the transport of the
    // outer one.
    retired_.clear();
}

void RoomClient::Flush() {
    if (transport_) transport_->Flush();
}

// Counts requests under way, such as Joining or Leaving, as connected. IsConnectedAndReady is
// narrower: it names the three resting states from which a new request can start.
bool RoomClient::IsConnected() const {
    return state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
           state_ != ClientState::Authenticating && state_ != ClientState::Disconnecting;
}

bool RoomClient::IsConnectedAndReady() const {
    return state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby ||
           state_ == ClientState::Joined;
}

// growth is kept free on top of the encoded size. With a limit of 1000 and a growth of 40, 960
// bytes pass and 961 do not. False also stands for no connection or a refusal by the transport.
bool RoomClient::SendMessage(const ClientMessage& m, Channel ch, std::size_t growth) {
    if (!transport_ || server_ == kNoPeer) return false;
    const Bytes b = Encode(m);
    if (b.size() + growth > settings_.maxMessageBytes) return false;
    return transport_->Send(server_, ch, b);
}

bool RoomClient::JoinLobby() {
    if (state_ != ClientState::ConnectedToMaster) return false;
    if (!SendMessage(msg::JoinLobby{})) return false;
    // Set after the send, so a failed one leaves the client where it was.
    state_ = ClientState::JoiningLobby;
    return true;
}

bool RoomClient::LeaveLobby() {
    if (state_ != ClientState::JoinedLobby && state_ != ClientState::JoiningLobby) return false;
    if (!SendMessage(msg::LeaveLobby{})) return false;
    // Does not wait for the server's answer. A room list or a lobby confirmation still on its way
    // is ignored in Handle because of this state.
    state_ = ClientState::ConnectedToMaster;
    return true;
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby)
        return false;
    // What exceeds the protocol's limits is refused here with false; no failure callback follows.
    if (name.empty() || name.size() > kMaxRoomName || options.password.size() > kMaxPassword ||
        options.customProperties.size() > kMaxProperties ||
        options.listedProperties.size() > kMaxListedKeys)
        return false;
    // redirects_ tells the server whether this client may be sent elsewhere; it is true only if
    // the server announced the feature.
    msg::CreateRoom m{name, options, redirects_, false};
    if (!SendMessage(m)) return false;
    lastIsCreate_ = true;
    // Kept whole, password and properties included, because a redirect or its failure sends the
    // request again.
    lastCreate_ = std::move(m);
    redirected_ = false;
    // Must be read before the next line overwrites the state; a failed join returns to the lobby
    // or the master by it.
    lobbyBeforeJoin_ = state_ == ClientState::JoinedLobby;
    state_ = ClientState::Joining;
    return true;
}

// Works like CreateRoom: the request is remembered for a redirect, and the result comes through
// Handle.
bool RoomClient::JoinRoom(const std::string& name, const std::string& password) {
    if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby)
        return false;
    if (name.empty() || name.size() > kMaxRoomName || password.size() > kMaxPassword) return false;
    msg::JoinRoom m{name, password, redirects_};
    if (!SendMessage(m)) return false;
    lastIsCreate_ = false;
    lastJoin_ = std::move(m);
    redirected_ = false;
    lobbyBeforeJoin_ = state_ == ClientState::JoinedLobby;
    state_ = ClientState::Joining;
    return true;
}

bool RoomClient::RejoinLostRoom() {
    if (lostRoom_.empty() || !JoinRoom(lostRoom_, lostPassword_)) return false;
    lostRoom_.clear();
    lostPassword_.clear();
    return true;
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    if (!SendMessage(msg::LeaveRoom{})) return false;
    // room_ stays usable until RoomLeft arrives; only then are its objects destroyed.
    state_ = ClientState::Leaving;
    return true;
}

// The pointer leads into the room's player map, so it must not be kept once that player leaves or
// the room is cleared. The same goes for MasterClient and PlayerList.
Player* RoomClient::LocalPlayer() {
    if (!room_) return nullptr;
    auto it = room_->players.find(localActor_);
    return it == room_->players.end() ? nullptr : &it->second;
}

const Player* RoomClient::MasterClient() const {
    if (!room_) return nullptr;
    auto it = room_->players.find(room_->master);
    return it == room_->players.end() ? nullptr : &it->second;
}

bool RoomClient::IsMasterClient() const { return room_ && room_->master == localActor_; }

std::vector<const Player*> RoomClient::PlayerList() const {
    std::vector<const Player*> out;
    if (room_)
        for (const auto& [actor, p] : room_->players) out.push_back(&p);
    return out;
}

// Sends only. The local copy changes when the server's PlayerProps message comes in, and so do the
// room setters' values with RoomProps.
bool RoomClient::SetLocalPlayerProperties(const Properties& props) {
    return InRoom() && SendMessage(msg::SetPlayerProps{props});
}

bool RoomClient::SetRoomProperties(const Properties& props) {
    // The booleans form two pairs, a flag and its value: open first, then visible. (false, true)
    // twice leaves both as they are and sends properties only.
    return InRoom() && SendMessage(msg::SetRoomProps{false, true, false, true, props});
}

bool RoomClient::SetRoomOpen(bool open) {
    return InRoom() && SendMessage(msg::SetRoomProps{true, open, false, true, {}});
}

bool RoomClient::SetRoomVisible(bool visible) {
    return InRoom() && SendMessage(msg::SetRoomProps{false, true, true, visible, {}});
}

bool RoomClient::CloseConnection(const Player& player) {
    // Sent even when this client is not the master: the server is the one that decides.
    return InRoom() && SendMessage(msg::Kick{player.actor});
}

// Returns 0 outside a room or when every number is in use. The id is not reserved until
// SendInstantiate records it, but the counter has moved on, so the next call starts from another
// number.
std::int32_t RoomClient::AllocateViewId() {
    if (!InRoom()) return 0;
    // The numbers run from 1 to kViewsPerActor - 1, and each is tried at most once.
    for (int tries = 1; tries < kViewsPerActor; ++tries) {
        const std::int32_t n = nextView_;
        nextView_ = nextView_ + 1 >= kViewsPerActor ? 1 : nextView_ + 1;
        // If kViewsPerActor were 1000, actor 3 with number 7 would get 3007, so the owner can be
        // worked out from the id alone.
        const std::int32_t id = localActor_ * kViewsPerActor + n;
        if (!views_.count(id)) return id;
    }
    return 0;
}

bool RoomClient::SendInstantiate(std::int32_t viewId, const std::string& templ,
                                 const NetVec3& position, const NetQuat& rotation) {
    // Only ids from this actor's own range may be used; other clients make the same check in
    // Handle and would ignore a foreign one.
    if (!InRoom() || OwnerOfView(viewId) != localActor_ || templ.empty() ||
        templ.size() > kMaxTemplateName || !Finite(position) || !Finite(rotation))
        return false;
    if (!SendMessage(msg::Instantiate{viewId, templ, position, rotation})) return false;
    // Recorded here so that calls and streams for the view are accepted. objects_ is not called,
    // so the local object is the caller's to make.
    views_[viewId] = localActor_;
    return true;
}

bool RoomClient::SendDestroy(std::int32_t viewId) {
    // The erase doubles as the check: an unknown view, or a second call for the same one, sends
    // nothing and returns false.
    if (!InRoom() || views_.erase(viewId) == 0) return false;
    return SendMessage(msg::Destroy{viewId});
}

bool RoomClient::SendRpc(std::int32_t viewId, const std::string& method, RpcTarget target,
                         const Args& args, bool withBytes) {
    if (!InRoom() || method.empty() || method.size() > kMaxMethodName || args.size() > kMaxArgs ||
        !Finite(args))
        return false;
    // Byte arguments take a channel of their own, so a large one does not hold up the reliable
    // messages. The price is that such a call can arrive before its object, which Handle makes up
    // for.
    const Channel ch = withBytes || HasBytes(args) ? Channel::Bulk : Channel::Reliable;
    return SendMessage(msg::Rpc{viewId, target, method, args}, ch, kRelayGrowth);
}

// Has the limits of SendRpc but uses the stream channel. False can simply mean that this update
// was not sent.
bool RoomClient::SendStream(std::int32_t viewId, const Args& values) {
    if (!InRoom() || values.size() > kMaxArgs || !Finite(values)) return false;
    return SendMessage(msg::Stream{viewId, values}, Channel::Stream, kRelayGrowth);
}

// Answers from the views known now, with 0 for an unknown one; OwnerOfView works from the number,
// whether or not the view exists.
std::int32_t RoomClient::OwnerOf(std::int32_t viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? 0 : it->second;
}

double RoomClient::RoundTripMs() const {
    return transport_ && server_ != kNoPeer ? transport_->RoundTripMs(server_) : 0.0;
}

void RoomClient::OnConnected(PeerId peer) {
    // Events of a peer this client has already given up are ignored.
    if (peer != server_) return;
    // Set before the greeting, since Handle accepts a Welcome only in this state.
    state_ = ClientState::Authenticating;
    SendMessage(msg::Hello{kProtocolVersion, nickname_});
    Notify([](RoomListener& l) { l.OnConnected(); });
}

void RoomClient::OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) {
    if (peer != server_) return;
    CloseCause cause;
    // A reason the server gave in a Closing message goes before what the transport reports. A
    // timeout while still connecting means the server was never reached, so it becomes
    // ConnectFailed.
    if (closingSaid_)
        cause = closingCause_;
    else if (timedOut)
        cause = state_ == ClientState::Connecting ? CloseCause::ConnectFailed : CloseCause::Timeout;
    else
        cause = code <= static_cast<std::uint32_t>(kLastCloseCause) ? static_cast<CloseCause>(code)
                                                                    : CloseCause::None;
    EndConnection(cause);
}

void RoomClient::EndConnection(CloseCause cause) {
    // A try that never got through keeps the room an earlier connection lost.
    if (room_) {
        lostRoom_ = room_->name;
        lostPassword_ = lastIsCreate_ ? lastCreate_.options.password : lastJoin_.password;
    } else if (state_ != ClientState::Connecting && state_ != ClientState::Authenticating) {
        lostRoom_.clear();
        lostPassword_.clear();
    }
    if (room_) ClearRoom(true);
    server_ = kNoPeer;
    retired_.push_back(std::move(transport_));  // not destroyed while it may be dispatching
    DropMove();
    state_ = ClientState::Disconnected;
    lastCause_ = cause;
    lastText_ = closingSaid_ ? closingText_ : std::string();
    Notify([&](RoomListener& l) { l.OnDisconnected(cause); });
}

void RoomClient::ClearRoom(bool destroyObjects) {
    if (destroyObjects && objects_) {
        // The ids are copied, so a callback may change views_ without breaking the loop, and
        // sorted, so objects go in ascending order. The room still exists during the callbacks.
        std::vector<std::int32_t> ids;
        for (const auto& [id, owner] : views_) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (auto id : ids) objects_->OnDestroy(id);
    }
    views_.clear();
    pending_.clear();
    pendingBytes_ = 0;
    room_.reset();
    localActor_ = 0;
    beat_.Reset();
}

void RoomClient::DestroyViewsOf(std::int32_t actor) {
    // Collected first for the same reason as in ClearRoom, but here each view is forgotten before
    // its callback, which therefore no longer finds it.
    std::vector<std::int32_t> ids;
    for (const auto& [id, owner] : views_)
        if (owner == actor) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (auto id : ids) {
        views_.erase(id);
        if (objects_) objects_->OnDestroy(id);
    }
    // Calls held for this actor's views can never be delivered, as Handle accepts no instantiation
    // from a player who has left. Their bytes are given back to the limit.
    std::erase_if(pending_, [&](const Pending& p) {
        if (OwnerOfView(p.viewId) != actor) return false;
        pendingBytes_ -= p.bytes;
        return true;
    });
}

void RoomClient::DeliverPending(std::int32_t viewId) {
    // Keep the arrival order; take the matching calls out first, then deliver.
    std::vector<Pending> ready;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.viewId != viewId) return false;
        pendingBytes_ -= p.bytes;
        ready.push_back(std::move(p));
        return true;
    });
    // The view is looked up before every call, since an earlier one may have destroyed the object.
    for (const auto& p : ready)
        if (objects_ && views_.count(viewId)) objects_->OnRpc(p.sender, p.viewId, p.method, p.args);
}

void RoomClient::OnReceived(PeerId peer, Channel, std::span<const std::uint8_t> data) {
    if (peer != server_) return;
    // A broken packet changes nothing; a broken message in a batch only itself.
    for (const auto& m : DecodeServerPacket(data, settings_.maxMessageBytes)) Handle(m);
}

// Most branches first check the state or the room, so an answer that comes after the client has
// moved on is dropped. The local data is updated before listeners are told, so they can query the
// client from their handlers.
void RoomClient::Handle(const ServerMessage& sm) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Welcome>) {
                if (state_ != ClientState::Authenticating) return;
                playersOnline_ = m.playersOnline;
                roomsOnline_ = m.rooms;
                state_ = ClientState::ConnectedToMaster;
                Notify([](RoomListener& l) { l.OnConnectedToMaster(); });
            } else if constexpr (std::is_same_v<T, msg::Closing>) {
                // Only noted; the connection ends when the transport reports it, and
                // OnDisconnected then uses this cause.
                closingSaid_ = true;
                closingCause_ = m.cause;
                closingText_ = m.text;
            } else if constexpr (std::is_same_v<T, msg::LobbyJoined>) {
                if (state_ != ClientState::JoiningLobby && state_ != ClientState::JoinedLobby)
                    return;
                state_ = ClientState::JoinedLobby;
                Notify([](RoomListener& l) { l.OnJoinedLobby(); });
            } else if constexpr (std::is_same_v<T, msg::LobbyLeft>) {
                Notify([](RoomListener& l) { l.OnLeftLobby(); });
            } else if constexpr (std::is_same_v<T, msg::RoomList>) {
                if (state_ != ClientState::JoinedLobby) return;
                Notify([&](RoomListener& l) { l.OnRoomListUpdate(m.rooms); });
            } else if constexpr (std::is_same_v<T, msg::Stats>) {
                playersOnline_ = m.playersOnline;
                roomsOnline_ = m.rooms;
                Notify([&](RoomListener& l) { l.OnPlayersOnlineUpdate(m.playersOnline); });
            } else if constexpr (std::is_same_v<T, msg::RoomJoined>) {
                if (state_ != ClientState::Joining) return;
                room_ = std::make_unique<Room>();
                room_->name = m.name;
                room_->maxPlayers = m.maxPlayers;
                room_->isOpen = m.isOpen;
                room_->isVisible = m.isVisible;
                room_->hasPassword = m.hasPassword;
                room_->props = m.props;
                room_->listed = m.listed;
                room_->master = m.master;
                // The local player is the entry whose actor number equals the one given to this
                // client.
                for (const auto& p : m.players)
                    room_->players[p.actor] =
                        Player{p.actor, p.nickname, p.props, p.actor == m.actor, {}};
                localActor_ = m.actor;
                // Numbering starts afresh, because ids are built from the actor number of this
                // room.
                nextView_ = 1;
                views_.clear();
                state_ = ClientState::Joined;
                // The creator hears both events, creation first, and is already in the Joined
                // state for each.
                if (m.created) Notify([](RoomListener& l) { l.OnCreatedRoom(); });
                Notify([](RoomListener& l) { l.OnJoinedRoom(); });
            } else if constexpr (std::is_same_v<T, msg::JoinFailed>) {
                if (state_ != ClientState::Joining) return;
                state_ =
                    lobbyBeforeJoin_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
                if (m.create)
                    Notify([&](RoomListener& l) { l.OnCreateRoomFailed(m.reason, m.text); });
                else
                    Notify([&](RoomListener& l) { l.OnJoinRoomFailed(m.reason, m.text); });
            } else if constexpr (std::is_same_v<T, msg::RoomLeft>) {
                if (state_ != ClientState::Leaving) return;
                ClearRoom(true);
                // Leaving a room leads to the master, even if the player came from the lobby.
                state_ = ClientState::ConnectedToMaster;
                Notify([](RoomListener& l) { l.OnLeftRoom(); });
            } else if constexpr (std::is_same_v<T, msg::PlayerJoined>) {
                if (!room_) return;
                // Creates the entry or replaces one with the same number, so a repeated message
                // makes no second player.
                auto& p = room_->players[m.player.actor];
                p = Player{m.player.actor, m.player.nickname, m.player.props, false, {}};
                const Player copy = p;
                Notify([&](RoomListener& l) { l.OnPlayerEnteredRoom(copy); });
            } else if constexpr (std::is_same_v<T, msg::PlayerLeft>) {
                if (!room_) return;
                auto it = room_->players.find(m.actor);
                if (it == room_->players.end()) return;
                // Copied because the entry is erased before the listeners are told.
                const Player gone = it->second;
                // Done while the player is still listed, so the destroy callbacks can look up the
                // owner.
                DestroyViewsOf(m.actor);
                room_->players.erase(it);
                // Compared before the new master is stored. Listeners hear of the departure first
                // and of a new master second.
                const bool switched = room_->master != m.master;
                room_->master = m.master;
                Notify([&](RoomListener& l) { l.OnPlayerLeftRoom(gone); });
                // room_ is checked again, as the handlers just called may have changed the client.
                if (switched && room_) {
                    if (const Player* master = MasterClient()) {
                        const Player copy = *master;
                        Notify([&](RoomListener& l) { l.OnMasterClientSwitched(copy); });
                    }
                }
            } else if constexpr (std::is_same_v<T, msg::PlayerProps>) {
                if (!room_) return;
                auto it = room_->players.find(m.actor);
                if (it == room_->players.end()) return;
                // A merge: {a: 1, b: 2} with an update {b: 3} becomes {a: 1, b: 3}. Listeners get
                // the changed keys only.
                for (const auto& [k, v] : m.props) it->second.props[k] = v;
                const Player copy = it->second;
                Notify([&](RoomListener& l) { l.OnPlayerPropertiesUpdate(copy, m.props); });
            } else if constexpr (std::is_same_v<T, msg::RoomProps>) {
                if (!room_) return;
                room_->isOpen = m.isOpen;
                room_->isVisible = m.isVisible;
                for (const auto& [k, v] : m.props) room_->props[k] = v;
                Notify([&](RoomListener& l) { l.OnRoomPropertiesUpdate(m.props); });
            } else if constexpr (std::is_same_v<T, msg::Instantiated>) {
                // The owner must be in the room and the id must lie in its range, so a view cannot
                // be booked to another player.
                if (!room_ || !room_->players.count(m.owner) || OwnerOfView(m.viewId) != m.owner)
                    return;
                // Entered before the callback, so the new object can already use its view; held
                // calls follow after it, when there is an object to receive them.
                views_[m.viewId] = m.owner;
                if (objects_)
                    objects_->OnInstantiate(m.owner, m.viewId, m.templateName, m.position,
                                            m.rotation);
                DeliverPending(m.viewId);
            } else if constexpr (std::is_same_v<T, msg::Destroyed>) {
                // Erasing also filters out unknown and repeated views, so an object is destroyed
                // once.
                if (!room_ || views_.erase(m.viewId) == 0) return;
                if (objects_) objects_->OnDestroy(m.viewId);
            } else if constexpr (std::is_same_v<T, msg::RpcEvent>) {
                if (!room_) return;
                // Scene views are not announced by an instantiation, so their calls are passed on
                // without a lookup.
                if (IsSceneView(m.viewId) || views_.count(m.viewId)) {
                    if (objects_) objects_->OnRpc(m.sender, m.viewId, m.method, m.args);
                    return;
                }
                // A bulk call may overtake its object's instantiation; hold it, bounded.
                if (!room_->players.count(OwnerOfView(m.viewId))) return;
                // An estimate of the memory held, with 8 for each argument's fixed part. It is
                // stored with the call, so removing the call subtracts exactly what was added.
                std::size_t bytes = m.method.size();
                for (const auto& a : m.args) bytes += a.AsBytes().size() + a.AsString().size() + 8;
                if (pending_.size() >= kMaxPendingCalls || pendingBytes_ + bytes > kMaxPendingBytes)
                    return;
                pendingBytes_ += bytes;
                pending_.push_back({m.sender, m.viewId, m.method, m.args, bytes});
            } else if constexpr (std::is_same_v<T, msg::StreamEvent>) {
                // Unlike calls, stream values for a view not yet known are dropped and not held.
                if (!room_ || !(IsSceneView(m.viewId) || views_.count(m.viewId))) return;
                if (objects_) objects_->OnStream(m.sender, m.viewId, m.values);
            } else if constexpr (std::is_same_v<T, msg::Error>) {
                Notify([&](RoomListener& l) { l.OnServerError(m.code, m.text); });
            } else if constexpr (std::is_same_v<T, msg::Status>) {
                // Only the operator's status query reads these.
            } else if constexpr (std::is_same_v<T, msg::Features>) {
                // Counts only before the Welcome, which ends the Authenticating state, so the
                // server has to announce its features first.
                if (state_ == ClientState::Authenticating)
                    redirects_ = (m.bits & kFeatureRedirects) != 0;
            } else if constexpr (std::is_same_v<T, msg::Redirect>) {
                StartMove(m);
            } else if constexpr (std::is_same_v<T, msg::RoomClock>) {
                if (room_) beat_.Heard(m.ms / 1000.0, clock_());
            }
        },
        sm);
}

std::string RoomClient::ServerAddress() const {
    // After a redirect this names the new server, since FinishMove rewrites the settings.
    if (state_ == ClientState::Disconnected) return {};
    return settings_.host + ":" + std::to_string(settings_.port);
}

}  // namespace kemudi::net
