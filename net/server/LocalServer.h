#pragma once
// A room server on its own thread with its own ENet host, for the game's out-of-the-box
// online play and for tests and benchmarks over real sockets.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "net/server/RoomServer.h"

namespace kemudi::net {

class LocalServer {
public:
    // Binds settings.bind:settings.port (port 0: any free port) and starts serving.
    static std::unique_ptr<LocalServer> Start(ServerSettings settings, std::string* error,
                                              LogSink log = {});
    ~LocalServer();  // shuts the server down and joins its thread

    std::uint16_t Port() const { return port_; }
    int PlayersOnline() const { return playersOnline_.load(); }
    std::uint64_t Relayed() const { return relayed_.load(); }
    // CPU time the server thread has used, in seconds.
    double CpuSeconds() const { return cpuNanos_.load() * 1e-9; }

private:
    LocalServer() = default;
    void Run(ServerSettings settings, LogSink log, std::string* error, std::atomic<int>* ready);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> playersOnline_{0};
    std::atomic<std::uint64_t> relayed_{0};
    std::atomic<std::int64_t> cpuNanos_{0};
    std::uint16_t port_ = 0;
};

}  // namespace kemudi::net
