#pragma once
// The room directory of a server that shares a registry with others: heartbeats its
// record, reads the others', turns their rooms into lobby entries, places new rooms on
// the least-loaded server and claims their names. While the registry cannot be reached
// the server serves its own rooms and lobby alone, and says so once.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/registry/RegistryLink.h"
#include "net/server/RoomDirectory.h"
#include "net/server/RoomServer.h"

namespace kemudi::net {

class RegistryDirectory final : public RoomDirectory {
public:
    using Clock = std::function<double()>;
    // url: the registry as it may be logged (never with its password); selfAddress:
    // "HOST:PORT" others send clients to.
    RegistryDirectory(RegistrySettings settings, std::string url, std::string selfAddress,
                      LogSink log = {}, Clock clock = {});
    ~RegistryDirectory() override;

    Place PlaceRoom(const std::string& name, bool mayMove, std::uint64_t ticket) override;
    std::string HolderOf(const std::string& name) const override;
    bool LookUp(const std::string& name, std::uint64_t ticket) override;
    const std::vector<RemoteRoom>& OtherRooms() const override { return rooms_; }
    int OtherPlayers() const override;
    void RoomClosed(const std::string& name) override;
    void Poll(RoomServer& server) override;
    std::string SelfAddress() const override { return selfAddress_; }
    std::string StateText() const override { return reachable_ ? "connected" : "unreachable"; }

    bool Reachable() const { return reachable_; }
    int OtherServers() const { return static_cast<int>(others_.size()); }

private:
    void ApplyView(RoomServer& server, std::vector<RegistryServer> others);
    void NoteRejected(int count, const std::string& firstId);

    std::unique_ptr<RegistryLink> link_;
    std::string url_, selfAddress_;
    LogSink log_;
    Clock clock_;
    double heartbeat_;
    double lastBeat_ = -1e9;
    bool reachable_ = false;
    bool reported_ = false;  // a first word on the registry was logged
    int selfPlayers_ = 0, selfCapacity_ = 1;
    int selfReserved_ = 0, selfFree_ = 0;  // player places of this server's rooms, free ones
    int claimingSlots_ = 0;  // of the rooms whose names are being claimed here
    int publishedPlayers_ = 0, publishedReserved_ = 0, publishedFree_ = 0;
    int keptSince_ = 0;  // places of the rooms kept here since the last record
    // Records that did not verify: the first is logged, then a count once a minute.
    int rejectedSinceLog_ = 0;
    double rejectedLoggedAt_ = -1e9;
    std::string rejectedId_;
    int selfRooms_ = 0, selfMaxRooms_ = 1;  // a full server sends every new room away
    std::vector<RegistryServer> others_;
    std::vector<int> placedSince_;  // per other server: places of rooms on their way there
    struct SentAway {
        std::string name, server;  // room, server id
        double at = 0;
    };
    std::vector<SentAway> sentAway_;
    std::vector<int> reserved_, free_;  // per other server: its rooms' places, free ones
    std::vector<RemoteRoom> rooms_;
    std::unordered_map<std::string, std::size_t> byName_;  // index into rooms_
};

}  // namespace kemudi::net
