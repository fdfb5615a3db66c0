#pragma once
// A room directory written by hand: the rooms "other servers" hold and where new rooms go.
#include <map>
#include <string>
#include <vector>

#include "net/server/RoomDirectory.h"

namespace kemudi::net::testing {

// Rooms of "other servers" as the test says, and where new rooms should go.
struct FixedDirectory final : RoomDirectory {
    std::map<std::string, std::string> held;  // room -> address
    std::string placeAt;                      // empty: here
    std::vector<RemoteRoom> rooms;
    std::vector<std::string> placed;  // "NAME may move" or "NAME stays", in order

    Place PlaceRoom(const std::string& name, bool mayMove, std::uint64_t) override {
        placed.push_back(name + (mayMove ? " may move" : " stays"));
        if (held.count(name)) return {Placement::Taken, {}};
        if (mayMove && !placeAt.empty()) return {Placement::Elsewhere, placeAt};
        return {Placement::Here, {}};
    }
    std::string HolderOf(const std::string& name) const override {
        auto it = held.find(name);
        return it == held.end() ? std::string() : it->second;
    }
    const std::vector<RemoteRoom>& OtherRooms() const override { return rooms; }
    int OtherPlayers() const override { return 0; }
    void RoomClosed(const std::string&) override {}
    void Poll(RoomServer&) override {}
    std::string SelfAddress() const override { return "a:7777"; }
};

}  // namespace kemudi::net::testing
