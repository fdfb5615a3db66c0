#pragma once
// Load for a room server: rooms of separate clients on real sockets, every owner
// streaming its vehicle and sending a buffered call each second, as players would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kemudi::net {

struct LoadOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7777;
    // Several servers ("HOST:PORT"): room r's clients connect to server r mod n; with
    // spreadJoins its joiners go to the servers in turn (servers sharing a registry then
    // redirect them to the room's).
    std::vector<std::string> servers;
    bool spreadJoins = false;
    int rooms = 1;
    int playersPerRoom = 16;
    double seconds = 10;
    int streamRate = 10;  // stream packets per second per owner
    double callRate = 1;  // buffered calls per second per owner
    // Streams on a schedule of each client's own, ignoring the room's clock, as clients
    // built before it did.
    bool unaligned = false;
    // Sends only on each client's frames, so many a second at a phase of its own, as the
    // game does (0: as soon as due).
    int sendFps = 0;
    int threads = 4;    // client threads (each client's host stays on its thread)
    int serverPid = 0;  // when set, the server's CPU use is measured from /proc
    // Called on the calling thread as the measured window opens (true) and closes (false).
    std::function<void(bool)> onWindow;
};

struct LoadResult {
    int rooms = 0;
    int clients = 0;
    double seconds = 0;
    std::uint64_t delivered = 0;  // stream values and calls received, all clients
    double deliveredPerSecond = 0;
    double p50Ms = 0, p99Ms = 0, maxMs = 0;
    std::uint64_t streamsSent = 0, callsSent = 0;
    std::uint64_t reliableLost = 0;  // calls sent but not received by a room member
    std::uint64_t errors = 0;        // refusals, failed joins, disconnects
    double serverCpuPercent = -1;    // of one core, when a pid was given
    double serverUsPerMsg = -1;      // the server's CPU over the messages delivered, with a pid
    // Asking to create or join until in the room, in ms; redirected joins apart.
    double createP50Ms = 0, joinP50Ms = 0, joinP99Ms = 0;
    int redirectedJoins = 0;
    double redirectedJoinP50Ms = 0, directJoinP50Ms = 0;
    std::string failure;  // set when the run could not be set up
};

LoadResult RunLoad(const LoadOptions& options);
std::string ToJson(const LoadResult& r);

}  // namespace kemudi::net
