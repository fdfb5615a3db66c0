#pragma once
// Every message of the room service, one struct each, and their encoders and decoders.
// One message is one transport packet; its first byte is the message type.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol/Protocol.h"
#include "net/protocol/Value.h"

namespace kemudi::net {

enum class MsgType : std::uint8_t {
    // client -> server
    Hello = 0x01,
    JoinLobby = 0x02,
    LeaveLobby = 0x03,
    CreateRoom = 0x04,
    JoinRoom = 0x05,
    LeaveRoom = 0x06,
    SetPlayerProps = 0x07,
    SetRoomProps = 0x08,
    Kick = 0x09,
    Instantiate = 0x0A,
    Destroy = 0x0B,
    Rpc = 0x0C,
    Stream = 0x0D,
    StatusRequest = 0x0E,
    // server -> client
    Welcome = 0x41,
    Closing = 0x42,
    LobbyJoined = 0x43,
    LobbyLeft = 0x44,
    RoomList = 0x45,
    Stats = 0x46,
    RoomJoined = 0x47,
    JoinFailed = 0x48,
    RoomLeft = 0x49,
    PlayerJoined = 0x4A,
    PlayerLeft = 0x4B,
    PlayerProps = 0x4C,
    RoomProps = 0x4D,
    Instantiated = 0x4E,
    Destroyed = 0x4F,
    RpcEvent = 0x50,
    StreamEvent = 0x51,
    Error = 0x52,
    Status = 0x53,
    Features = 0x54,
    Redirect = 0x55,
    Batch = 0x56,  // several of the above in one packet (net/protocol/Batch.h)
    RoomClock = 0x57,
};

// Feature bits a server announces in Features, before its Welcome.
inline constexpr std::uint32_t kFeatureRedirects = 1u << 0;  // answers joins with Redirect

struct RoomOptions {
    std::uint8_t maxPlayers = 16;
    bool isOpen = true;
    bool isVisible = true;
    Properties customProperties;
    std::vector<std::string> listedProperties;  // keys the lobby shows
    std::string password;                       // empty: none; checked by the server, never listed
    bool operator==(const RoomOptions&) const = default;
};

struct RoomInfo {
    std::string name;
    std::uint8_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool hasPassword = false;
    bool removed = false;  // gone from the list; playerCount 0 when the room closed
    Properties listed;
    bool operator==(const RoomInfo&) const = default;
};

struct PlayerInfo {
    std::int32_t actor = 0;
    std::string nickname;
    Properties props;
    bool operator==(const PlayerInfo&) const = default;
};

struct RoomStatus {
    std::string name;
    std::uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool hasPassword = false;
    std::int32_t master = 0;
    std::uint32_t buffered = 0;
    std::vector<PlayerInfo> players;  // actor and nickname only
    bool operator==(const RoomStatus&) const = default;
};

namespace msg {
// client -> server
struct Hello {
    std::uint16_t version = kProtocolVersion;
    std::string nickname;  // absent when the version differs from ours
    bool operator==(const Hello&) const = default;
};
struct JoinLobby {
    bool operator==(const JoinLobby&) const = default;
};
struct LeaveLobby {
    bool operator==(const LeaveLobby&) const = default;
};
struct CreateRoom {
    std::string name;
    RoomOptions options;
    bool followsRedirect = false;  // the client reconnects where a Redirect sends it
    bool placed = false;           // sent here by a Redirect: create it here
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    std::string password;
    bool followsRedirect = false;
    bool operator==(const JoinRoom&) const = default;
};
struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};
struct SetPlayerProps {
    Properties props;
    bool operator==(const SetPlayerProps&) const = default;
};
struct SetRoomProps {
    bool setOpen = false, isOpen = true;
    bool setVisible = false, isVisible = true;
    Properties props;
    bool operator==(const SetRoomProps&) const = default;
};
struct Kick {
    std::int32_t actor = 0;
    bool operator==(const Kick&) const = default;
};
struct Instantiate {
    std::int32_t viewId = 0;
    std::string templateName;
    NetVec3 position;
    NetQuat rotation;
    bool operator==(const Instantiate&) const = default;
};
struct Destroy {
    std::int32_t viewId = 0;
    bool operator==(const Destroy&) const = default;
};
struct Rpc {
    std::int32_t viewId = 0;
    RpcTarget target = RpcTarget::All;
    std::string method;
    Args args;
    std::size_t bodyOffset = 0;  // where method and arguments start in the packet
    bool operator==(const Rpc& o) const {
        return viewId == o.viewId && target == o.target && method == o.method && args == o.args;
    }
};
struct Stream {
    std::int32_t viewId = 0;
    Args values;
    std::size_t bodyOffset = 0;  // where the values start in the packet
    bool operator==(const Stream& o) const { return viewId == o.viewId && values == o.values; }
};
struct StatusRequest {
    std::string token;         // the operator's; empty (and absent on the wire) for anyone else
    bool withServers = false;  // name the server that holds each room
    bool operator==(const StatusRequest&) const = default;
};

// server -> client
struct Welcome {
    std::uint16_t version = kProtocolVersion;
    std::int32_t playersOnline = 0;
    std::int32_t rooms = 0;
    bool operator==(const Welcome&) const = default;
};
struct Closing {
    CloseCause cause = CloseCause::None;
    std::string text;
    bool operator==(const Closing&) const = default;
};
struct LobbyJoined {
    bool operator==(const LobbyJoined&) const = default;
};
struct LobbyLeft {
    bool operator==(const LobbyLeft&) const = default;
};
struct RoomList {
    std::vector<RoomInfo> rooms;
    bool operator==(const RoomList&) const = default;
};
struct Stats {
    std::int32_t playersOnline = 0;
    std::int32_t rooms = 0;
    bool operator==(const Stats&) const = default;
};
struct RoomJoined {
    std::string name;
    std::int32_t actor = 0;
    std::int32_t master = 0;
    std::uint8_t maxPlayers = 0;
    bool isOpen = true, isVisible = true, hasPassword = false, created = false;
    Properties props;
    std::vector<std::string> listed;
    std::vector<PlayerInfo> players;
    bool operator==(const RoomJoined&) const = default;
};
struct JoinFailed {
    bool create = false;
    JoinError reason = JoinError::None;
    std::string text;
    bool operator==(const JoinFailed&) const = default;
};
struct RoomLeft {
    bool operator==(const RoomLeft&) const = default;
};
struct PlayerJoined {
    PlayerInfo player;
    bool operator==(const PlayerJoined&) const = default;
};
struct PlayerLeft {
    std::int32_t actor = 0;
    std::int32_t master = 0;  // master client after the departure
    bool operator==(const PlayerLeft&) const = default;
};
struct PlayerProps {
    std::int32_t actor = 0;
    Properties props;
    bool operator==(const PlayerProps&) const = default;
};
struct RoomProps {
    bool isOpen = true, isVisible = true;
    Properties props;
    bool operator==(const RoomProps&) const = default;
};
struct Instantiated {
    std::int32_t owner = 0;
    std::int32_t viewId = 0;
    std::string templateName;
    NetVec3 position;
    NetQuat rotation;
    bool operator==(const Instantiated&) const = default;
};
struct Destroyed {
    std::int32_t viewId = 0;
    bool operator==(const Destroyed&) const = default;
};
struct RpcEvent {
    std::int32_t sender = 0;  // stamped by the server
    std::int32_t viewId = 0;
    std::string method;
    Args args;
    bool operator==(const RpcEvent&) const = default;
};
struct StreamEvent {
    std::int32_t sender = 0;  // stamped by the server
    std::int32_t viewId = 0;
    Args values;
    bool operator==(const StreamEvent&) const = default;
};
struct Error {
    ErrorCode code = ErrorCode::None;
    std::string text;
    bool operator==(const Error&) const = default;
};
struct Status {
    std::uint32_t uptimeSeconds = 0;
    std::int32_t playersOnline = 0;
    std::int32_t roomCount = 0;
    bool last = true;  // more status messages follow when false
    std::vector<RoomStatus> rooms;
    std::vector<std::string> servers{};  // holder of each room, when asked withServers
    bool operator==(const Status&) const = default;
};
struct Features {
    std::uint32_t bits = 0;
    bool operator==(const Features&) const = default;
};
// The room is held by the room server at address ("HOST:PORT", from the registry).
struct Redirect {
    bool create = false;
    std::string name;
    std::string address;
    bool operator==(const Redirect&) const = default;
};
// The room's clock as the server read it when sending: milliseconds since the clock
// started (not when the room opened). Members put their stream sends on its beats.
struct RoomClock {
    std::uint32_t ms = 0;
    bool operator==(const RoomClock&) const = default;
};
}  // namespace msg

using ClientMessage =
    std::variant<msg::Hello, msg::JoinLobby, msg::LeaveLobby, msg::CreateRoom, msg::JoinRoom,
                 msg::LeaveRoom, msg::SetPlayerProps, msg::SetRoomProps, msg::Kick,
                 msg::Instantiate, msg::Destroy, msg::Rpc, msg::Stream, msg::StatusRequest>;

using ServerMessage =
    std::variant<msg::Welcome, msg::Closing, msg::LobbyJoined, msg::LobbyLeft, msg::RoomList,
                 msg::Stats, msg::RoomJoined, msg::JoinFailed, msg::RoomLeft, msg::PlayerJoined,
                 msg::PlayerLeft, msg::PlayerProps, msg::RoomProps, msg::Instantiated,
                 msg::Destroyed, msg::RpcEvent, msg::StreamEvent, msg::Error, msg::Status,
                 msg::Features, msg::Redirect, msg::RoomClock>;

Bytes Encode(const ClientMessage& m);
Bytes Encode(const ServerMessage& m);

// Decoders take the whole packet and refuse it (nullopt) when it is longer than
// maxMessage, breaks any field bound, holds a non-finite float or has bytes left over.
std::optional<ClientMessage> DecodeClient(std::span<const std::uint8_t> packet,
                                          std::size_t maxMessage = kDefaultMaxMessage);
std::optional<ServerMessage> DecodeServer(std::span<const std::uint8_t> packet,
                                          std::size_t maxMessage = kDefaultMaxMessage);

// The server relays calls and streams by copying the checked body of the client's
// packet behind its own header with the sender's actor number.
Bytes EncodeRpcEvent(std::int32_t sender, std::int32_t viewId, std::span<const std::uint8_t> body);
Bytes EncodeStreamEvent(std::int32_t sender, std::int32_t viewId,
                        std::span<const std::uint8_t> body);

// Encoded size of a property map, and of one room-list or status entry.
std::size_t EncodedSize(const Properties& props);
std::size_t EncodedSize(const RoomInfo& info);
std::size_t EncodedSize(const RoomStatus& status);

// True when a call carries a byte array and so travels on the bulk channel.
bool HasBytes(const Args& args);

}  // namespace kemudi::net
