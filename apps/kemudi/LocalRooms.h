#pragma once
// Online play on one machine: without --server the game connects to the loopback port,
// and the first time it does, this starts a room server there, inside the game's process.
#include <memory>

namespace kemudi::net {
class LocalServer;
}

namespace kemudi::app {

class LocalRooms {
public:
    LocalRooms();   // offers itself to the network service as its local server
    ~LocalRooms();  // stops the server; make it before the runtime, so the game leaves first
    LocalRooms(const LocalRooms&) = delete;
    LocalRooms& operator=(const LocalRooms&) = delete;

private:
    std::unique_ptr<net::LocalServer> server_;
};

}  // namespace kemudi::app
