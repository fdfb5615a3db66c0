#pragma once
// Constants and codes of the room service's wire format (docs/protocol.md).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kemudi::net {

// "KMDR" as the first four bytes of a hello, so stray datagrams are told apart at once.
inline constexpr std::uint32_t kMagic = 0x52444D4Bu;
inline constexpr std::uint16_t kProtocolVersion = 1;
// What a client tells with its transport's connect request, beside the version in the low
// 16 bits: it reads batched packets. Servers batch only for clients that say so, so a
// client built before batching keeps getting one message a packet.
inline constexpr std::uint32_t kConnectReadsBatches = 1u << 16;
// ... and it keeps its room's clock (RoomClock), so it is sent one.
inline constexpr std::uint32_t kConnectKeepsRoomClock = 1u << 17;
inline constexpr std::uint32_t kConnectFlags = kConnectReadsBatches | kConnectKeepsRoomClock;

// View ids: actor * kViewsPerActor + n (n = 1..kViewsPerActor-1) for player objects;
// ids 1..kViewsPerActor-1 belong to scene objects, which every member may call.
inline constexpr std::int32_t kViewsPerActor = 1000;
inline constexpr std::int32_t OwnerOfView(std::int32_t viewId) { return viewId / kViewsPerActor; }
inline constexpr bool IsSceneView(std::int32_t viewId) {
    return viewId > 0 && viewId < kViewsPerActor;
}

// Field bounds every decoder enforces, whatever the message size limit.
inline constexpr std::size_t kMaxNickname = 64;  // bytes of UTF-8
inline constexpr std::size_t kMaxRoomName = 64;
inline constexpr std::size_t kMaxPassword = 64;
inline constexpr std::size_t kMaxKey = 64;  // property keys
inline constexpr std::size_t kMaxMethodName = 64;
inline constexpr std::size_t kMaxTemplateName = 128;
inline constexpr std::size_t kMaxString = 4096;    // string values
inline constexpr std::size_t kMaxText = 512;       // reasons and error texts
inline constexpr std::size_t kMaxAddress = 255;    // "HOST:PORT" of a room server
inline constexpr std::size_t kMaxArgs = 32;        // call arguments and stream values
inline constexpr std::size_t kMaxProperties = 64;  // entries of one property map
inline constexpr std::size_t kMaxListedKeys = 32;
inline constexpr std::size_t kMaxListEntries = 256;  // rooms in one room-list or status message
inline constexpr std::size_t kMaxRoomPlayers = 255;
inline constexpr std::size_t kDefaultMaxMessage = 256 * 1024;
// Totals, as encoded, so that whatever the server sends about them fits in a message.
inline constexpr std::size_t kMaxPlayerPropsBytes = 16 * 1024;  // one player's properties
inline constexpr std::size_t kMaxRoomPropsBytes = 64 * 1024;    // a room's properties
inline constexpr std::size_t kMaxListedBytes = 1024;            // what the lobby shows of a room
// A relayed call or stream is this much longer than the client's message (the sender's
// actor number replaces the target); the message limit applies to the relayed form.
inline constexpr std::size_t kRelayGrowth = 3;

// Channels; a lost stream packet must never hold up a call, and a livery chunk must not
// delay a lamp call.
enum class Channel : std::uint8_t {
    Reliable = 0,  // lobby, room and call traffic, in order
    Stream = 1,    // unreliable sequenced: stale stream values are dropped
    Bulk = 2,      // reliable, calls that carry byte arrays
};
inline constexpr int kChannelCount = 3;

enum class RpcTarget : std::uint8_t {
    All = 0,  // echoed to the sender too, so every copy applies calls in one order
    Others = 1,
    MasterClient = 2,
    AllBuffered = 3,
    OthersBuffered = 4,
};
inline constexpr bool IsBuffered(RpcTarget t) {
    return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered;
}

// Why a create or join was refused.
enum class JoinError : std::uint8_t {
    None = 0,
    NotFound = 1,
    Full = 2,
    Closed = 3,
    WrongPassword = 4,
    NameTaken = 5,
    InvalidName = 6,
    TooManyRooms = 7,
    AlreadyInRoom = 8,
    InvalidOptions = 9,
    TooManyAttempts = 10,  // wrong passwords: wait before the next try
    ServerFull = 11,       // the room's server takes no more connections (client side)
};
inline constexpr JoinError kLastJoinError = JoinError::ServerFull;

// Why an operation inside a session was refused.
enum class ErrorCode : std::uint8_t {
    None = 0,
    NotInRoom = 1,
    NotOwner = 2,
    NotMaster = 3,
    UnknownView = 4,
    RateLimited = 5,
    Malformed = 6,
    BufferFull = 7,
    InvalidArgument = 8,
    NotAllowed = 9,
    ViewTaken = 10,
};

// Why a connection ended; the server sends it before closing and as the disconnect code.
enum class CloseCause : std::uint8_t {
    None = 0,  // the client left
    VersionMismatch = 1,
    ServerFull = 2,
    Kicked = 3,
    Idle = 4,
    HelloTimeout = 5,
    Malformed = 6,
    Flooding = 7,
    ServerShutdown = 8,
    BadHello = 9,
    Timeout = 10,        // the peer stopped answering (seen locally, never sent)
    ConnectFailed = 11,  // the server could not be reached (local)
    StatusDone = 12,     // a status query was answered
    TooSlow = 13,        // what was queued for the peer passed its bound
};
inline constexpr CloseCause kLastCloseCause = CloseCause::TooSlow;

std::string_view JoinErrorName(JoinError e);
std::string_view ErrorCodeName(ErrorCode e);
std::string_view CloseCauseName(CloseCause c);
std::string_view RpcTargetName(RpcTarget t);

}  // namespace kemudi::net
