#pragma once
// What the operator's HTTP endpoint shows: a plain copy of the server's state, taken on
// the server's thread and handed over whole, and the two renderings of it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kemudi/Version.h"
#include "net/protocol/Protocol.h"
#include "net/server/OperatorStats.h"

namespace kemudi::net {

struct OperatorSnapshot {
    struct Room {
        std::string name;
        int players = 0, maxPlayers = 0;
        double ageSeconds = 0;
        bool isOpen = true, isVisible = true, hasPassword = false;
        std::uint32_t buffered = 0;
        std::vector<std::string> nicknames;  // in actor order
    };
    // What this build is: an operator running several servers sees which need updating.
    std::string version = kVersion;
    int protocol = kProtocolVersion;
    double uptimeSeconds = 0;
    int playersOnline = 0;
    int connections = 0;
    std::vector<Room> rooms;  // by name
    std::uint64_t messagesIn = 0, bytesIn = 0, malformed = 0;
    std::uint64_t messagesOut = 0, bytesOut = 0, packetsOut = 0;
    std::uint64_t datagramsIn = 0, datagramsOut = 0;  // on the socket, acknowledgements too
    std::uint64_t deliveries = 0;  // calls and stream values relayed, one per recipient
    std::map<std::string, std::uint64_t, std::less<>> refusals;  // since the start, by reason
    std::map<std::string, std::uint64_t> recentRefusals;         // the last recentMinutes
    int recentMinutes = RefusalLog::kMinutes;
    std::uint64_t kicks = 0, timeouts = 0;
    Histogram delivery;
    std::uint64_t bufferedCalls = 0;  // entries of every room's buffer
    std::uint64_t bufferedBytes = 0, queuedBytes = 0;
    // "off" without a registry; otherwise what the registry link reports.
    std::string registry = "off";
};

// The text exposition format metrics scrapers read (version 0.0.4).
std::string MetricsText(const OperatorSnapshot& s);
// A self-contained HTML page: no scripts, styles inline, nothing fetched.
std::string StatusPage(const OperatorSnapshot& s);

}  // namespace kemudi::net
