/*
 * Joins this server's rooms with those of the other servers in a registry, and decides where a new
 * room is made. Poll drives it: it publishes this server's figures, then drains the link's
 * reports, passing claim answers to the RoomServer and each new view to ApplyView. PlaceRoom
 * answers from the last view and the figures Poll stored, so it is only as fresh as the last Poll.
 * While the registry is unreachable the view is empty and rooms are placed here without a claim.
 */
#include "net/registry/RegistryDirectory.h"

#include <chrono>
#include <cstdlib>

namespace kemudi::net {

namespace {
// A steady clock, so setting the system time neither delays nor hurries a heartbeat.
double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kFullRoom = 16;
// A heartbeat comes early when the player count moved this much, at most this often.
constexpr int kPlayersWorthABeat = 16;
constexpr double kEarliestBeat = 0.1;

// Leaves listed empty and removed false, so ApplyView's comparison of two such entries rests on
// the fields copied here.
RoomInfo InfoOf(const RegistryRoom& r) {
    RoomInfo info;
    info.name = r.name;
    info.playerCount = static_cast<std::uint8_t>(r.players);
    info.maxPlayers = static_cast<std::uint8_t>(r.maxPlayers);
    info.isOpen = r.isOpen;
    info.isVisible = r.isVisible;
    info.hasPassword = r.hasPassword;
    return info;
}
}  // namespace

// heartbeat_ is computed in the initializer list, before the body moves settings away. A ttl of 30
// seconds gives a beat every 10.
RegistryDirectory::RegistryDirectory(RegistrySettings settings, std::string url,
                                     std::string selfAddress, LogSink log, Clock clock)
    : url_(std::move(url)),
      selfAddress_(std::move(selfAddress)),
      log_(log ? std::move(log) : SpdlogSink()),
      clock_(clock ? std::move(clock) : Clock(SteadyNow)),
      heartbeat_(settings.ttlSeconds / 3.0) {
    link_ = std::make_unique<RegistryLink>(std::move(settings));
}

RegistryDirectory::~RegistryDirectory() = default;

int RegistryDirectory::OtherPlayers() const {
    int n = 0;
    for (const auto& s : others_) n += s.players;
    return n;
}

// Knows other servers' rooms only; an empty string means the name is not among them. byName_ holds
// indexes into rooms_, so the two must be replaced together.
std::string RegistryDirectory::HolderOf(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? std::string() : rooms_[it->second].server;
}

RoomDirectory::Place RegistryDirectory::PlaceRoom(const std::string& name, bool mayMove,
                                                  std::uint64_t ticket) {
    if (!reachable_) return {Placement::Here, {}};
    if (byName_.count(name)) return {Placement::Taken, {}};
    if (mayMove) {
        // Least loaded by the share of its connections in use; this server wins a tie.
        // Others' figures come with their heartbeats, early ones when many players came
        // or went, and rooms sent there since count as full.
        auto load = [](int players, int capacity) {
            return static_cast<double>(players) / static_cast<double>(std::max(1, capacity));
        };
        // With no room slot left here, the huge load lets any server that has one win. If none
        // has, chosen stays -1 and the name is claimed for this server.
        double best = selfRooms_ >= selfMaxRooms_ ? 1e9 : load(selfPlayers_, selfCapacity_);
        int chosen = -1;
        for (std::size_t i = 0; i < others_.size(); ++i) {
            const auto& s = others_[i];
            if (static_cast<int>(s.rooms.size()) >= s.maxRooms) continue;
            // A server with 20 of 100 connections and one room sent there since counts as (20 +
            // 16) / 100 = 0.36, and so loses to this one at 0.30.
            const double l = load(s.players + placedSince_[i], s.capacity);
            if (l < best) {
                best = l;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen >= 0) {
            // Until its next record, count a full room's players there, so that a burst
            // of creations does not all go to one server.
            placedSince_[static_cast<std::size_t>(chosen)] += kFullRoom;
            return {Placement::Elsewhere, others_[static_cast<std::size_t>(chosen)].address};
        }
    }
    // The answer comes later: Poll finds it in a report and hands it to the server under the same
    // ticket.
    link_->Claim(ticket, name);
    return {Placement::Wait, {}};
}

void RegistryDirectory::RoomClosed(const std::string& name) {
    if (reachable_) link_->Release(name);
}

void RegistryDirectory::Poll(RoomServer& server) {
    // Stored on every call, not just on a beat, because PlaceRoom compares this server's load with
    // the others'.
    selfPlayers_ = server.PlayersOnline();
    selfCapacity_ = server.Settings().maxConnections;
    selfRooms_ = server.RoomCount();
    selfMaxRooms_ = server.Settings().maxRooms;
    const double now = clock_();
    // Measured against the last published count: after publishing 40, a count of 56 or 24 triggers
    // an early beat once kEarliestBeat has passed.
    const bool moved = std::abs(selfPlayers_ - publishedPlayers_) >= kPlayersWorthABeat &&
                       now - lastBeat_ >= kEarliestBeat;
    if (now - lastBeat_ >= heartbeat_ || moved) {
        lastBeat_ = now;
        publishedPlayers_ = selfPlayers_;
        RegistryServer self;
        self.address = selfAddress_;
        self.players = selfPlayers_;
        self.capacity = selfCapacity_;
        self.maxRooms = server.Settings().maxRooms;
        for (const auto& info : server.RoomInfos())
            self.rooms.push_back({info.name, info.playerCount, info.maxPlayers, info.isOpen,
                                  info.isVisible, info.hasPassword});
        link_->Heartbeat(std::move(self));
    }
    RegistryLink::Report report;
    while (link_->Take(report)) {
        // Claims are answered before the checks below, so a report without a view, or one of a
        // lost registry, still settles its tickets. Any result but Taken is passed on as true.
        for (const auto& [ticket, result] : report.claims)
            server.Claimed(ticket, result != ClaimResult::Taken);
        if (!report.reachable) {
            // Logs once per outage: on the change from reachable, or when nothing has been
            // reported yet.
            if (reachable_ || !reported_)
                log_(LogLevel::Warning, "registry " + url_ + " unreachable (" + report.error +
                                            "): serving this server's rooms only");
            reported_ = true;
            reachable_ = false;
            // The empty view takes the other servers' visible rooms off the lobby list and their
            // players out of the totals.
            ApplyView(server, {});
            continue;
        }
        if (!report.hasView) continue;
        // Must be read before reachable_ is set, or the return would never be noticed.
        const bool back = !reachable_;
        reachable_ = true;
        ApplyView(server, std::move(report.others));
        if (back) {
            log_(LogLevel::Info, "registry " + url_ + (reported_ ? " reachable again" : " joined") +
                                     " as " + selfAddress_ + ", " + std::to_string(others_.size()) +
                                     " other servers");
            reported_ = true;
        }
    }
}

// Replaces the view of the other servers and tells the lobby only what changed. The new tables are
// built beside the old ones, compared with them, and swapped in afterwards.
void RegistryDirectory::ApplyView(RoomServer& server, std::vector<RegistryServer> others) {
    std::vector<RemoteRoom> rooms;
    std::unordered_map<std::string, std::size_t> byName;
    for (const auto& s : others) {
        for (const auto& r : s.rooms) {
            // A name held twice (made while the registry was away): the first one listed wins.
            if (server.HoldsRoom(r.name) || byName.count(r.name)) continue;
            // The index is the size before the push, so this line has to come first.
            byName.emplace(r.name, rooms.size());
            rooms.push_back({InfoOf(r), s.address});
        }
    }
    std::vector<RoomInfo> changes;
    for (const auto& room : rooms) {
        auto old = byName_.find(room.info.name);
        // Points into rooms_, which therefore stays untouched until both loops are done.
        const RoomInfo* before = old == byName_.end() ? nullptr : &rooms_[old->second].info;
        if (room.info.isVisible) {
            // Covers new rooms, changed ones and those that were hidden before, since isVisible is
            // part of the comparison.
            if (!before || !(*before == room.info)) changes.push_back(room.info);
        } else if (before && before->isVisible) {
            RoomInfo hidden = room.info;
            hidden.removed = true;  // leaves the list with its last information
            changes.push_back(std::move(hidden));
        }
    }
    for (const auto& old : rooms_) {
        // A room that was hidden was not on the list, so its end needs no entry.
        if (byName.count(old.info.name) || !old.info.isVisible) continue;
        RoomInfo gone = old.info;
        gone.playerCount = 0;
        gone.removed = true;
        changes.push_back(std::move(gone));
    }
    // The old totals must be taken before the moves below overwrite them.
    const int playersBefore = OtherPlayers();
    const std::size_t roomsBefore = rooms_.size();
    others_ = std::move(others);
    // Kept parallel to others_, as PlaceRoom uses one index for both. The fresh figures replace
    // the guesses made since the last view.
    placedSince_.assign(others_.size(), 0);
    rooms_ = std::move(rooms);
    byName_ = std::move(byName);
    // Called after the swap, so a question the server asks back meets the new view.
    server.PushLobbyEntries(changes);
    if (OtherPlayers() != playersBefore || rooms_.size() != roomsBefore) server.TotalsChanged();
}

}  // namespace kemudi::net
