#pragma once
// The room server's operator settings, each with its help text, in one place: the
// command line, the defaults and docs are all made from Describe().
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kemudi::net {

struct ServerSettings {
    std::uint16_t port = 7777;
    std::string bind = "127.0.0.1";
    std::string dataDir;
    std::string statusToken;    // empty: the full status is for this machine only
    int maxConnections = 2048;  // 128 rooms of 16, which one server thread relays in time
    int maxRooms = 1000;
    int maxPlayersPerRoom = 16;
    std::size_t maxMessageBytes = 256 * 1024;
    double messagesPerSecond = 200;
    double messageBurst = 400;
    std::size_t bytesPerSecond = 512 * 1024;
    std::size_t byteBurst = 2 * 1024 * 1024;
    int maxBufferedPerRoom = 20000;
    std::size_t maxBufferedBytesPerRoom = 32 * 1024 * 1024;
    std::size_t maxBufferedBytes = 1024 * 1024 * 1024;  // all rooms together
    std::size_t maxQueuedBytesPerPeer = 8 * 1024 * 1024;
    std::size_t maxQueuedBytes = 256 * 1024 * 1024;
    double idleSeconds = 1800;
    double timeoutSeconds = 10;
    double helloSeconds = 10;
    double statsIntervalSeconds = 1;
    int malformedLimit = 10;   // malformed messages per 10 s before the connection is closed
    int floodLimit = 2000;     // refused-for-rate messages per 10 s before it is closed
    double chatPerSecond = 3;  // chat lines a member may send on average (the master: per member)
    double chatBurst = 8;
    // What goes to one peer in one pass shares a packet up to this many bytes (0: one
    // packet per message); under an MTU, so a lost datagram loses one batch only.
    std::size_t batchBytes = 1200;
    double tickMs = 8;          // a pass at most this often (0: as soon as traffic arrives)
    std::string registry;  // redis://[USER:PASSWORD@]HOST:PORT shared with others; empty: alone
    std::string registryPasswordFile;  // the Redis password, kept out of the command line
    std::string registrySecretFile;    // the key the servers sign their records with
    double registryTtl = 5;     // seconds a stopped server stays in the other lobbies at most
    std::string publicAddress;  // HOST:PORT other servers send clients to; empty: bind:port
};

struct SettingInfo {
    const char* name;  // command-line option without the dashes
    const char* help;
    std::variant<std::uint16_t*, int*, double*, std::size_t*, std::string*> target;
};

std::vector<SettingInfo> Describe(ServerSettings& s);

// Connection slots to open: the ones beyond max-connections let those over it hear
// "server full" instead of nothing (a quarter of all slots at most hold handshakes).
std::size_t TransportSlots(const ServerSettings& s);

// Rooms one server may list in the registry; the others refuse a longer record.
inline constexpr int kMaxRegistryRooms = 10000;

struct RegistryUrl {
    std::string host;
    std::uint16_t port = 6379;
    std::string user;      // empty: Redis's default user
    std::string password;  // empty: no AUTH
};
// "redis://[[USER]:PASSWORD@]HOST[:PORT][/]" or "HOST[:PORT]" (port 6379 when left out);
// the user and password percent-decoded. Nullopt when it is none of these.
std::optional<RegistryUrl> ParseRegistryUrl(const std::string& url);
// The URL as it may be logged and shown: "redis://USER@HOST:PORT", never the password.
std::string ShownRegistryUrl(const std::string& url);

// A secret kept in a file: its content without the trailing line break and spaces.
// False (and why, in error) when it cannot be read or is empty.
bool ReadSecretFile(const std::string& path, std::string& out, std::string& error);
// Shortest shared secret the servers sign their records with.
inline constexpr std::size_t kMinRegistrySecret = 16;

// Empty when the settings are usable, otherwise what is wrong.
std::string Validate(const ServerSettings& s);

}  // namespace kemudi::net
