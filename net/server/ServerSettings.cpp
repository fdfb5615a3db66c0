#include "net/server/ServerSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

#include "net/protocol/Protocol.h"
#include "net/transport/EnetTransport.h"

namespace kemudi::net {

std::vector<SettingInfo> Describe(ServerSettings& s) {
    return {
        {"port", "UDP port to listen on", &s.port},
        {"bind", "address to listen on (0.0.0.0 for every interface)", &s.bind},
        {"data-dir", "folder for the server's files", &s.dataDir},
        {"status-token",
         "lets --status from another machine see hidden rooms and nicknames "
         "when it gives this token (empty: this machine only)",
         &s.statusToken},
        {"max-connections", "connections served at once; more are refused as server full",
         &s.maxConnections},
        {"max-rooms", "rooms open at once; more creations are refused", &s.maxRooms},
        {"max-players", "largest room size a client may ask for", &s.maxPlayersPerRoom},
        {"max-message", "largest message in bytes; longer ones are refused", &s.maxMessageBytes},
        {"rate", "messages per second a connection may send on average", &s.messagesPerSecond},
        {"burst", "messages a connection may send at once above the rate", &s.messageBurst},
        {"byte-rate", "bytes per second a connection may send on average", &s.bytesPerSecond},
        {"byte-burst", "bytes a connection may send at once above the byte rate", &s.byteBurst},
        {"max-buffered", "buffered instantiations and calls a room keeps for joiners",
         &s.maxBufferedPerRoom},
        {"max-buffered-bytes", "bytes of buffered messages a room keeps",
         &s.maxBufferedBytesPerRoom},
        {"max-buffered-total", "bytes of buffered messages all rooms together keep",
         &s.maxBufferedBytes},
        {"max-queued", "bytes queued for one connection before it is closed as too slow",
         &s.maxQueuedBytesPerPeer},
        {"max-queued-total", "bytes queued for all connections together", &s.maxQueuedBytes},
        {"idle", "seconds without a message before a connection is closed (0: never)",
         &s.idleSeconds},
        {"timeout", "seconds without an answer before a peer is taken as gone", &s.timeoutSeconds},
        {"hello", "seconds a new connection has to introduce itself", &s.helloSeconds},
        {"stats-interval", "seconds between pushes of the players-online count",
         &s.statsIntervalSeconds},
        {"malformed-limit", "malformed messages in 10 s before a connection is closed",
         &s.malformedLimit},
        {"flood-limit", "messages over the rate in 10 s before a connection is closed",
         &s.floodLimit},
        {"chat-rate",
         "chat lines a second a player may send on average (the master client relays for "
         "every member: as many times more); the excess is dropped",
         &s.chatPerSecond},
        {"chat-burst", "chat lines a player may send at once above the chat rate", &s.chatBurst},
        {"batch-bytes",
         "bytes of messages for one peer sent together in one packet each pass (0: none)",
         &s.batchBytes},
        {"tick-ms",
         "milliseconds between the passes that send what arrived (0: pass as soon as "
         "anything arrives)",
         &s.tickMs},
        {"registry",
         "redis://[USER:PASSWORD@]HOST:PORT of the registry shared with other room servers: "
         "one lobby over all of them (empty: this server stands alone)",
         &s.registry},
        {"registry-password-file",
         "file holding the registry's Redis password (instead of one in --registry, which "
         "other users of this machine can read from the process list)",
         &s.registryPasswordFile},
        {"registry-secret-file",
         "file holding the secret (at least 16 bytes) every server of the registry signs its "
         "record with; records that do not verify are ignored",
         &s.registrySecretFile},
        {"registry-ttl",
         "seconds within which a server that stops leaves the other servers' lobbies "
         "(heartbeats every third of it)",
         &s.registryTtl},
        {"public-address",
         "HOST:PORT the other servers send players to (empty: --bind and --port; needed when "
         "--bind is 0.0.0.0)",
         &s.publicAddress},
    };
}

// Adds half of max-connections as spare slots, at least 256, and caps the sum at 4095. The default
// 2048 gives 3072, 100 gives 356, and 4000 gives 4095, so the spare part shrinks near the cap and
// is gone at 4095.
std::size_t TransportSlots(const ServerSettings& s) {
    return static_cast<std::size_t>(
        std::min(4095, s.maxConnections + std::max(256, s.maxConnections / 2)));
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PercentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}
}  // namespace

std::optional<RegistryUrl> ParseRegistryUrl(const std::string& url) {
    std::string_view rest = url;
    const bool scheme = rest.rfind("redis://", 0) == 0;
    if (scheme) rest.remove_prefix(8);
    RegistryUrl out;
    // The password may hold any character percent-encoded; the last '@' ends it.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        if (!scheme) return std::nullopt;
        const std::string_view info = rest.substr(0, at);
        // "USER@" alone: the password comes from a file.
        const auto colon = info.find(':');
        if (!PercentDecode(info.substr(0, colon), out.user) ||
            (colon != std::string_view::npos &&
             (!PercentDecode(info.substr(colon + 1), out.password) || out.password.empty())) ||
            (colon == std::string_view::npos && out.user.empty()))
            return std::nullopt;
        rest.remove_prefix(at + 1);
    }
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/@?") != std::string_view::npos) return std::nullopt;
    if (!ParseHostPort(std::string(rest), 6379, out.host, out.port) || out.host.empty() ||
        out.port == 0)
        return std::nullopt;
    return out;
}

std::string ShownRegistryUrl(const std::string& url) {
    const auto u = ParseRegistryUrl(url);
    if (!u) return "redis://(unreadable address)";
    return "redis://" + (u->user.empty() ? std::string() : u->user + "@") + u->host + ":" +
           std::to_string(u->port);
}

bool ReadSecretFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    if (text.empty()) {
        error = path + " is empty";
        return false;
    }
    out = std::move(text);
    return true;
}

std::string Validate(const ServerSettings& s) {
    if (s.maxConnections < 1 || s.maxConnections > 4095) return "max-connections must be 1..4095";
    if (s.maxRooms < 1) return "max-rooms must be at least 1";
    if (s.maxPlayersPerRoom < 1 || s.maxPlayersPerRoom > static_cast<int>(kMaxRoomPlayers))
        return "max-players must be 1..255";
    if (s.maxMessageBytes < 1024) return "max-message must be at least 1024";
    // Written as !(x > 0) so that NaN, which fails every comparison, is refused too.
    if (!(s.chatPerSecond > 0) || !std::isfinite(s.chatPerSecond) || !(s.chatBurst >= 1) ||
        !std::isfinite(s.chatBurst))
        return "chat rate must be positive and its burst at least 1";
    if (!(s.messagesPerSecond > 0) || !std::isfinite(s.messagesPerSecond) ||
        !(s.messageBurst >= 1) || !std::isfinite(double(s.messageBurst)))
        return "rate and burst must be positive";
    if (s.bytesPerSecond == 0 || s.byteBurst < s.maxMessageBytes)
        return "byte-rate must be positive and byte-burst at least max-message";
    if (s.maxQueuedBytesPerPeer < 2 * s.maxMessageBytes ||
        s.maxQueuedBytes < s.maxQueuedBytesPerPeer)
        return "max-queued must be at least twice max-message and max-queued-total at least "
               "max-queued";
    if (s.maxBufferedPerRoom < 0) return "max-buffered must not be negative";
    if (!(s.idleSeconds >= 0) || !(s.timeoutSeconds > 0) || !(s.helloSeconds > 0) ||
        !std::isfinite(double(s.idleSeconds)) || !std::isfinite(double(s.timeoutSeconds)) ||
        !std::isfinite(double(s.helloSeconds)))
        return "idle must not be negative; timeout and hello must be positive";
    if (!(s.statsIntervalSeconds > 0) || !std::isfinite(double(s.statsIntervalSeconds)))
        return "stats-interval must be positive";
    if (s.malformedLimit < 0 || s.floodLimit < 0) return "limits must not be negative";
    if (s.batchBytes > 65535) return "batch-bytes must be 0..65535";
    if (!(s.tickMs >= 0) || !(s.tickMs <= 100)) return "tick-ms must be 0..100";
    if (!s.registry.empty()) {
        std::string host;
        std::uint16_t port;
        const auto url = ParseRegistryUrl(s.registry);
        if (!url) return "registry must be redis://[USER:PASSWORD@]HOST:PORT";
        if (!url->password.empty() && !s.registryPasswordFile.empty())
            return "give the registry's password in --registry or in --registry-password-file, "
                   "not both";
        if (!url->user.empty() && url->password.empty() && s.registryPasswordFile.empty())
            return "a registry user needs a password (in --registry or --registry-password-file)";
        if (!(s.registryTtl >= 0.3) || !(s.registryTtl <= 3600))
            return "registry-ttl must be 0.3..3600";
        if (s.maxRooms > kMaxRegistryRooms)
            return "with --registry, max-rooms must be at most " +
                   std::to_string(kMaxRegistryRooms);
        if (!s.publicAddress.empty()) {
            if (s.publicAddress.size() > kMaxAddress ||
                !ParseHostPort(s.publicAddress, 0, host, port) || host.empty() || port == 0)
                return "public-address must be HOST:PORT";
        } else if (s.bind.empty() || s.bind == "0.0.0.0" || s.bind == "::") {
            return "with --registry and --bind " + (s.bind.empty() ? "''" : s.bind) +
                   ", --public-address must say where players reach this server";
        }
    }
    return {};
}

}  // namespace kemudi::net
