#pragma once
// What a room server knows of the rooms other servers hold: the lobby lists them, a join
// for one of them is sent there, and a new room goes to the least-loaded server. The room
// server asks it on its own thread and never waits on it; without one it stands alone.
#include <cstdint>
#include <string>
#include <vector>

#include "net/protocol/Messages.h"

namespace kemudi::net {

class RoomServer;

struct RemoteRoom {
    RoomInfo info;       // never with listed properties
    std::string server;  // "HOST:PORT" of the server that holds it
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;

    enum class Placement {
        Here,       // create it on this server now
        Elsewhere,  // send the client to address
        Taken,      // another server holds a room of that name
        Wait,       // the answer comes later, as RoomServer::Claimed(ticket, granted)
    };
    struct Place {
        Placement kind = Placement::Here;
        std::string address;
    };
    // A new room called name; mayMove: the client follows a redirect.
    virtual Place PlaceRoom(const std::string& name, bool mayMove, std::uint64_t ticket) = 0;
    // The server holding that room when another one does, else empty.
    virtual std::string HolderOf(const std::string& name) const = 0;
    // A room this server has not heard of yet (made elsewhere since the last heartbeat):
    // true when the registry is asked, the answer coming as RoomServer::Found(ticket,
    // address), with an empty address when no server holds it.
    virtual bool LookUp(const std::string&, std::uint64_t) { return false; }
    virtual const std::vector<RemoteRoom>& OtherRooms() const = 0;
    virtual int OtherPlayers() const = 0;
    // This server's room of that name is gone.
    virtual void RoomClosed(const std::string& name) = 0;
    // Every tick: heartbeats, and what the registry learnt, told to the server.
    virtual void Poll(RoomServer& server) = 0;
    // For the operator: this server's own address and the registry's state in words.
    virtual std::string SelfAddress() const = 0;
    // The registry link's state in a word or two ("connected", "unreachable").
    virtual std::string StateText() const { return "on"; }
};

}  // namespace kemudi::net
