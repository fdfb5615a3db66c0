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
// ... or the places of its rooms moved this much (a few new rooms).
constexpr int kPlacesWorthABeat = 64;
constexpr double kRejectedLogEvery = 60;
// A room sent to another server counts there until its record shows it, this long at most.
constexpr double kSentAwayFor = 3;
constexpr std::size_t kMaxSentAway = 4096;
constexpr int kMaxOnTheirWay = 4;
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

bool RegistryDirectory::LookUp(const std::string& name, std::uint64_t ticket) {
    if (!reachable_) return false;
    link_->LookUp(ticket, name);
    return true;
}

RoomDirectory::Place RegistryDirectory::PlaceRoom(const std::string& name, bool mayMove,
                                                  std::uint64_t ticket) {
    if (!reachable_) return {Placement::Here, {}};
    if (byName_.count(name)) return {Placement::Taken, {}};
    if (mayMove) {
        // Least loaded by the share of its connections in use once its rooms are full
        // (its connections and its rooms' free places); this server wins a tie. A server
        // whose rooms' places and one more full room exceed its connections takes none
        // while another has them. Others' figures come with their heartbeats (early ones
        // when players or rooms came or went); rooms sent there since count as full.
        auto load = [](int connections, int capacity) {
            return static_cast<double>(connections) / static_cast<double>(std::max(1, capacity));
        };
        const bool selfRoomy = selfRooms_ < selfMaxRooms_;
        const bool selfFits =
            selfRoomy && selfReserved_ + claimingSlots_ + kFullRoom <= selfCapacity_;
        // This server's figures as last published, and the rooms it kept since: the
        // same age as the others' records, so that a burst of creations on every server
        // is not all sent away by each on comparing its fresh figures with stale ones.
        double best = selfRoomy
                          ? load(publishedPlayers_ + publishedFree_ + keptSince_, selfCapacity_)
                          : 1e9;
        bool bestFits = selfFits;
        int chosen = -1;
        for (std::size_t i = 0; i < others_.size(); ++i) {
            const auto& s = others_[i];
            if (static_cast<int>(s.rooms.size()) >= s.maxRooms) continue;
            const bool fits = reserved_[i] + placedSince_[i] + kFullRoom <= s.capacity;
            // A few rooms on their way to one server at a time: its record may be older
            // than it looks (written before a crowd came), and every server deciding on
            // the same record would otherwise send it the whole burst.
            if (fits && selfFits && placedSince_[i] >= kMaxOnTheirWay * kFullRoom) continue;
            const double l = load(s.players + free_[i] + placedSince_[i], s.capacity);
            if ((fits && !bestFits) || (fits == bestFits && l < best)) {
                best = l;
                bestFits = fits;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen >= 0) {
            const auto& to = others_[static_cast<std::size_t>(chosen)];
            placedSince_[static_cast<std::size_t>(chosen)] += kFullRoom;
            if (sentAway_.size() < kMaxSentAway) sentAway_.push_back({name, to.id, clock_()});
            return {Placement::Elsewhere, to.address};
        }
    }
    claimingSlots_ += kFullRoom;
    keptSince_ += kFullRoom;
    link_->Claim(ticket, name);
    return {Placement::Wait, {}};
}

void RegistryDirectory::RoomClosed(const std::string& name) {
    if (reachable_) link_->Release(name);
}

void RegistryDirectory::Poll(RoomServer& server) {
    selfPlayers_ = server.PlayersOnline();
    selfCapacity_ = server.Settings().maxConnections;
    selfRooms_ = server.RoomCount();
    selfMaxRooms_ = server.Settings().maxRooms;
    server.RoomPlaces(selfReserved_, selfFree_);
    const double now = clock_();
    const bool moved = (std::abs(selfPlayers_ - publishedPlayers_) >= kPlayersWorthABeat ||
                        std::abs(selfReserved_ - publishedReserved_) >= kPlacesWorthABeat) &&
                       now - lastBeat_ >= kEarliestBeat;
    if (now - lastBeat_ >= heartbeat_ || moved) {
        lastBeat_ = now;
        publishedPlayers_ = selfPlayers_;
        publishedReserved_ = selfReserved_;
        publishedFree_ = selfFree_ + claimingSlots_;
        keptSince_ = 0;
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
        for (const auto& [ticket, result] : report.claims) {
            claimingSlots_ = std::max(0, claimingSlots_ - kFullRoom);
            server.Claimed(ticket, result != ClaimResult::Taken);
        }
        for (const auto& [ticket, address] : report.lookups) server.Found(ticket, address);
        if (report.rejected > 0) NoteRejected(report.rejected, report.rejectedId);
        if (!report.reachable) {
            if (reachable_ || !reported_)
                log_(LogLevel::Warning, "registry " + url_ + " unreachable (" + report.error +
                                            "): serving this server's rooms only");
            reported_ = true;
            reachable_ = false;
            ApplyView(server, {});
            continue;
        }
        if (!report.hasView) continue;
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
    // Rooms made as their claims came back count at once.
    selfRooms_ = server.RoomCount();
    server.RoomPlaces(selfReserved_, selfFree_);
}

void RegistryDirectory::NoteRejected(int count, const std::string& firstId) {
    // A flood of forged records (or a server with another secret) is one line a minute.
    const double now = clock_();
    if (rejectedId_.empty()) rejectedId_ = firstId;
    rejectedSinceLog_ += count;
    if (now - rejectedLoggedAt_ < kRejectedLogEvery) return;
    log_(LogLevel::Warning, "registry " + url_ +
                                ": ignored server records that do not verify (" +
                                std::to_string(rejectedSinceLog_) +
                                " reads since the last such line, the first of server " +
                                rejectedId_ + "); is --registry-secret-file the same everywhere?");
    rejectedLoggedAt_ = now;
    rejectedSinceLog_ = 0;
    rejectedId_.clear();
}

void RegistryDirectory::ApplyView(RoomServer& server, std::vector<RegistryServer> others) {
    std::vector<RemoteRoom> rooms;
    std::unordered_map<std::string, std::size_t> byName;
    for (const auto& s : others) {
        for (const auto& r : s.rooms) {
            // A name held twice (made while the registry was away): the first one listed wins.
            if (server.HoldsRoom(r.name) || byName.count(r.name)) continue;
            byName.emplace(r.name, rooms.size());
            rooms.push_back({InfoOf(r), s.address});
        }
    }
    std::vector<RoomInfo> changes;
    for (const auto& room : rooms) {
        auto old = byName_.find(room.info.name);
        const RoomInfo* before = old == byName_.end() ? nullptr : &rooms_[old->second].info;
        if (room.info.isVisible) {
            if (!before || !(*before == room.info)) changes.push_back(room.info);
        } else if (before && before->isVisible) {
            RoomInfo hidden = room.info;
            hidden.removed = true;  // leaves the list with its last information
            changes.push_back(std::move(hidden));
        }
    }
    for (const auto& old : rooms_) {
        if (byName.count(old.info.name) || !old.info.isVisible) continue;
        RoomInfo gone = old.info;
        gone.playerCount = 0;
        gone.removed = true;
        changes.push_back(std::move(gone));
    }
    const int playersBefore = OtherPlayers();
    const std::size_t roomsBefore = rooms_.size();
    others_ = std::move(others);
    reserved_.assign(others_.size(), 0);
    free_.assign(others_.size(), 0);
    for (std::size_t i = 0; i < others_.size(); ++i)
        for (const auto& r : others_[i].rooms) {
            reserved_[i] += r.maxPlayers;
            free_[i] += std::max(0, r.maxPlayers - r.players);
        }
    rooms_ = std::move(rooms);
    byName_ = std::move(byName);
    // Rooms sent to a server count there until its record lists them (the creator is
    // still on his way) or, when he never arrives, for a while.
    placedSince_.assign(others_.size(), 0);
    const double now = clock_();
    std::erase_if(sentAway_, [&](const SentAway& sent) {
        if (now - sent.at > kSentAwayFor) return true;
        for (std::size_t i = 0; i < others_.size(); ++i) {
            if (others_[i].id != sent.server) continue;
            auto it = byName_.find(sent.name);
            if (it != byName_.end() && rooms_[it->second].server == others_[i].address)
                return true;
            placedSince_[i] += kFullRoom;
            return false;
        }
        return true;  // that server is gone
    });
    server.PushLobbyEntries(changes);
    if (OtherPlayers() != playersBefore || rooms_.size() != roomsBefore) server.TotalsChanged();
}

}  // namespace kemudi::net
