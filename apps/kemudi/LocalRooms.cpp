/*
 * Registers a callback that starts a loopback room server on request and keeps it until this
 * object is destroyed. A failed start leaves server_ null, so the next request tries again.
 */
#include "LocalRooms.h"

#include "net/server/LocalServer.h"
#include "net/views/NetworkService.h"

namespace kemudi::app {

LocalRooms::LocalRooms() {
    net::NetworkService::SetLocalServerStart([this](std::uint16_t port, std::string& why) {
        if (server_) return true;
        net::ServerSettings s;
        s.bind = "127.0.0.1";
        s.port = port;
        // The server thread logs through spdlog (thread-safe), never the engine's log.
        auto sink = net::SpdlogSink();
        server_ = net::LocalServer::Start(s, &why, [sink](LogLevel level, const std::string& line) {
            if (level == LogLevel::Warning || level == LogLevel::Error)
                sink(level, "rooms: " + line);
        });
        return server_ != nullptr;
    });
}

LocalRooms::~LocalRooms() {
    // The callback captures this, so it is withdrawn before server_ goes.
    net::NetworkService::SetLocalServerStart(nullptr);
    server_.reset();
}

}  // namespace kemudi::app
