#include "net/server/RoomServer.h"

#include "net/server/CallCompaction.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <thread>

namespace kemudi::net {

namespace {

struct TokenBucket {
    double tokens = 0, rate = 1, burst = 1, last = 0;
    void Init(double r, double b, double now) {
        rate = r;
        burst = b;
        tokens = b;
        last = now;
    }
    bool Take(double amount, double now) {
        tokens = std::min(burst, tokens + (now - last) * rate);
        last = now;
        if (tokens < amount) return false;
        tokens -= amount;
        return true;
    }
};

// Wrong passwords: five a minute, then a wait that doubles each time (30 s to an hour).
struct Throttle {
    double windowStart = -1e9, blockedUntil = -1e9;
    int wrong = 0, strikes = 0;
    bool Blocked(double now) const { return now < blockedUntil; }
    bool Stale(double now) const {
        return !Blocked(now) && now - windowStart >= (strikes ? 3600 : 60);
    }
    void Wrong(double now) {
        if (now - windowStart >= 60) {
            windowStart = now;
            wrong = 0;
        }
        if (++wrong < 5) return;
        blockedUntil =
            now + std::min(3600.0, 30.0 * static_cast<double>(1 << std::min(strikes, 7)));
        ++strikes;
        wrong = 0;
        windowStart = blockedUntil;
    }
};

// Outside text goes into log lines quoted, with control characters escaped, so a
// nickname can never forge a line.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// What the lobby shows of a room's properties, as encoded.
std::size_t ListedBytes(const Properties& props, const std::vector<std::string>& listed) {
    Properties shown;
    for (const auto& key : listed)
        if (auto it = props.find(key); it != props.end()) shown.emplace(key, it->second);
    return EncodedSize(shown);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Nicknames are unique in a room (letter case aside), so no one can pass for another:
// a taken one gets " (2)", " (3)", ... within the length bound, cut at a character.
template <class Members> std::string UniqueName(const Members& members, const std::string& wanted) {
    auto taken = [&](const std::string& n) {
        return std::any_of(members.begin(), members.end(),
                           [&](const auto& m) { return SameName(m.nickname, n); });
    };
    if (!taken(wanted)) return wanted;
    for (int i = 2;; ++i) {
        const std::string suffix = " (" + std::to_string(i) + ")";
        std::size_t cut = std::min(wanted.size(), kMaxNickname - suffix.size());
        while (cut > 0 && cut < wanted.size() &&
               (static_cast<unsigned char>(wanted[cut]) & 0xC0) == 0x80)
            --cut;
        std::string name = wanted.substr(0, cut) + suffix;
        if (!taken(name)) return name;
    }
}

bool SamePassword(std::string_view a, std::string_view b) {
    // The time taken does not depend on where the strings differ.
    const std::size_t n = std::max(a.size(), b.size());
    unsigned diff = a.size() != b.size() ? 1u : 0u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        diff |= x ^ y;
    }
    return diff == 0;
}

bool HasControlChars(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LogSink SpdlogSink() {
    return [](LogLevel level, const std::string& line) {
        switch (level) {
            case LogLevel::Debug: spdlog::debug("{}", line); break;
            case LogLevel::Info: spdlog::info("{}", line); break;
            case LogLevel::Warning: spdlog::warn("{}", line); break;
            case LogLevel::Error: spdlog::error("{}", line); break;
        }
    };
}

struct RoomServer::Room {
    struct Member {
        std::int32_t actor;
        PeerId peer;
        Conn* conn;
        Properties props;
        std::string nickname;  // unique in the room
    };
    struct Buffered {
        std::uint64_t seq;  // rising; the buffer stays in this order
        std::int32_t sender;
        std::int32_t viewId;
        Channel channel;
        Bytes packet;
        std::string method, key;  // of a call (empty for an instantiation)
    };

    std::string name;
    double createdAt = 0;
    // The room's clock reads 0 at clockStart; each room's beats fall elsewhere in the
    // second, so rooms' streams do not all arrive in the same pass.
    double clockStart = 0;
    double clockSent = 0;  // last told to every member
    int maxPlayers = 16;
    bool open = true, visible = true;
    std::string password;
    Properties props;
    std::vector<std::string> listed;
    std::int32_t nextActor = 1;
    std::vector<Member> members;  // in actor order
    std::int32_t master = 0;
    std::vector<Buffered> buffer;
    std::size_t bufferBytes = 0;
    std::size_t* serverBufferBytes = nullptr;  // every room's together
    std::uint64_t nextSeq = 0;
    struct Share {
        int entries;
        std::size_t bytes;
    };
    std::unordered_map<std::int32_t, Share> shares;         // of the buffer, by sender
    std::unordered_map<std::int32_t, std::int32_t> views;   // view id -> owner
    bool shownInLobby = false;                              // the lobby last heard of it as listed
    std::unordered_map<std::string, Throttle> guessesFrom;  // wrong passwords by IP address
    int wrongSinceLog = 0, throttledSinceLog = 0;

    // A room hidden because it filled up stays in the lobby, where it reads as full.
    bool Listed() const { return visible || static_cast<int>(members.size()) >= maxPlayers; }

    Member* Find(std::int32_t actor) {
        for (auto& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
    // Every player may fill its own share of the buffer only, so no one can fill it for all.
    // freed: what the sender's entries about to be dropped give back.
    bool CanBuffer(std::int32_t sender, std::size_t bytes, int maxEntries, std::size_t maxBytes,
                   const Share& freed = Share{0, 0}) const {
        if (static_cast<int>(buffer.size()) - freed.entries >= maxEntries ||
            bufferBytes - freed.bytes + bytes > maxBytes)
            return false;
        const auto it = shares.find(sender);
        if (it == shares.end()) return true;
        const int players = std::max(1, maxPlayers);
        return it->second.entries - freed.entries < maxEntries / players &&
               it->second.bytes - freed.bytes + bytes <=
                   maxBytes / static_cast<std::size_t>(players);
    }
    // What a new buffered call on a player object makes void; nothing is dropped that a
    // joiner still has to receive.
    Compaction CompactionFor(std::int32_t viewId, std::string_view method, std::string_view key,
                             Share& freed) const {
        std::vector<BufferedCall> earlier;
        for (const auto& b : buffer)
            if (b.viewId == viewId && !b.method.empty())
                earlier.push_back({b.seq, b.method, b.key});
        Compaction c = Compact(earlier, method, key);
        for (const auto& b : buffer) {
            if (!std::binary_search(c.drop.begin(), c.drop.end(), b.seq)) continue;
            if (StillToReplay(b.seq)) return {};
            ++freed.entries;
            freed.bytes += b.packet.size();
        }
        return c;
    }
    bool StillToReplay(std::uint64_t seq) const;
    void Buffer(std::int32_t sender, std::int32_t viewId, Channel ch, Bytes packet,
                std::string method = {}, std::string key = {}) {
        bufferBytes += packet.size();
        *serverBufferBytes += packet.size();
        Share& share = shares[sender];
        ++share.entries;
        share.bytes += packet.size();
        buffer.push_back(
            {nextSeq++, sender, viewId, ch, std::move(packet), std::move(method), std::move(key)});
    }
    template <class Pred> void Unbuffer(Pred drop) {
        std::erase_if(buffer, [&](const Buffered& b) {
            if (!drop(b)) return false;
            bufferBytes -= b.packet.size();
            *serverBufferBytes -= b.packet.size();
            auto share = shares.find(b.sender);
            share->second.bytes -= b.packet.size();
            if (--share->second.entries == 0) shares.erase(share);
            return true;
        });
    }
};

struct RoomServer::Conn {
    PeerId peer = kNoPeer;
    std::uint64_t serial = 0;
    std::string address;
    std::string host;  // the address without its port
    std::string nickname;
    Throttle guesses;
    bool welcomed = false;
    bool closing = false;
    bool statusOnly = false;
    bool creating = false;  // a room name is being claimed in the registry
    CloseCause cause = CloseCause::None;
    Room* room = nullptr;
    std::int32_t actor = 0;
    double connectedAt = 0, lastActivity = 0, windowStart = 0;
    TokenBucket messages, bytes, errors;
    int malformed = 0, overRate = 0;
    std::uint64_t in = 0;
    // A joiner takes the room's buffer a window at a time; what the room sends meanwhile
    // waits in held, so everything still arrives in order.
    bool replaying = false;
    std::uint64_t replayNext = 0, replayEnd = 0;  // buffer entries still to send: [next, end)
    std::deque<std::pair<Channel, Bytes>> held;
    std::size_t heldBytes = 0;
    void StopReplay() {
        replaying = false;
        held.clear();
        heldBytes = 0;
    }
};

bool RoomServer::Room::StillToReplay(std::uint64_t seq) const {
    return std::any_of(members.begin(), members.end(), [&](const Member& m) {
        return m.conn->replaying && m.conn->replayNext <= seq && seq < m.conn->replayEnd;
    });
}

// One method per client message; runs with the connection already admitted.
struct RoomServer::Handler {
    RoomServer& s;
    Conn& c;
    std::span<const std::uint8_t> packet;
    Channel channel = Channel::Reliable;  // the one the message came on
    bool claimed = false;                 // a create whose name the registry granted

    bool InRoom() {
        if (c.room) return true;
        s.Refuse(c, ErrorCode::NotInRoom, "not in a room");
        return false;
    }

    void operator()(const msg::Hello& m) {
        if (c.welcomed) return s.Refuse(c, ErrorCode::NotAllowed, "already welcomed");
        if (m.version != kProtocolVersion) {
            const std::string why = "server speaks protocol " + std::to_string(kProtocolVersion) +
                                    ", client " + std::to_string(m.version);
            s.Log(LogLevel::Info, "connection refused " + c.address + ": " + why);
            return s.Close(c, CloseCause::VersionMismatch, why);
        }
        c.welcomed = true;
        c.nickname = m.nickname;
        ++s.welcomed_;
        s.statsChanged_ = true;
        s.Log(LogLevel::Info, "connection #" + std::to_string(c.serial) + " " + c.address + " " +
                                  Quote(c.nickname) + " welcomed");
        if (s.directory_) s.Send(c, msg::Features{kFeatureRedirects});
        s.Send(c, msg::Welcome{kProtocolVersion, s.TotalPlayers(), s.TotalRooms()});
    }

    void operator()(const msg::StatusRequest& m) {
        // Hidden rooms and who plays where are for the operator; others see the lobby's view.
        const bool full =
            s.transport_.IsLocal(c.peer) ||
            (!s.settings_.statusToken.empty() && SamePassword(m.token, s.settings_.statusToken));
        s.Log(LogLevel::Info, "status query from " + c.address + (full ? "" : ", lobby view"));
        s.SendStatus(c, full, m.withServers);
        if (!c.welcomed) s.Close(c, CloseCause::StatusDone, "status sent");
    }

    void operator()(const msg::JoinLobby&) {
        if (c.room) return s.Refuse(c, ErrorCode::NotAllowed, "in a room");
        s.lobby_.insert(c.peer);
        s.Send(c, msg::LobbyJoined{});
        std::vector<RoomInfo> all;
        for (const auto& [name, room] : s.rooms_) {
            if (!room->Listed()) continue;
            all.push_back(s.InfoOf(*room));
            room->shownInLobby = true;
        }
        if (s.directory_)
            for (const auto& other : s.directory_->OtherRooms())
                if (other.info.isVisible || other.info.playerCount >= other.info.maxPlayers)
                    all.push_back(other.info);
        const PeerId me = c.peer;
        s.SendRoomList(all, std::span(&me, 1));
    }

    void operator()(const msg::LeaveLobby&) {
        s.lobby_.erase(c.peer);
        s.Send(c, msg::LobbyLeft{});
    }

    void Fail(bool create, JoinError reason, const std::string& room, bool quiet = false) {
        s.CountRefusal(JoinErrorName(reason));
        if (!quiet)
            s.Log(LogLevel::Info, std::string(create ? "create" : "join") + " refused " +
                                      Quote(room) + " for " + s.Who(c) + ": " +
                                      std::string(JoinErrorName(reason)));
        s.Send(c, msg::JoinFailed{create, reason, std::string(JoinErrorName(reason))});
    }

    void operator()(const msg::CreateRoom& m) {
        const auto& o = m.options;
        if (c.room || c.creating) return Fail(true, JoinError::AlreadyInRoom, m.name);
        if (m.name.empty() || HasControlChars(m.name))
            return Fail(true, JoinError::InvalidName, m.name);
        if (s.rooms_.count(m.name)) return Fail(true, JoinError::NameTaken, m.name);
        if (s.directory_ && !claimed) {
            const auto place =
                s.directory_->PlaceRoom(m.name, m.followsRedirect && !m.placed, c.serial);
            switch (place.kind) {
                case RoomDirectory::Placement::Here: break;
                case RoomDirectory::Placement::Taken:
                    return Fail(true, JoinError::NameTaken, m.name);
                case RoomDirectory::Placement::Elsewhere:
                    s.Log(LogLevel::Debug, "create " + Quote(m.name) + " for " + s.Who(c) +
                                               " sent to " + place.address);
                    return s.Send(c, msg::Redirect{true, m.name, place.address});
                case RoomDirectory::Placement::Wait:
                    c.creating = true;
                    s.pendingCreates_[c.serial] = {c.peer, m};
                    return;
            }
        }
        if (s.RoomCount() >= s.settings_.maxRooms)
            return Fail(true, JoinError::TooManyRooms, m.name);
        const int maxPlayers = o.maxPlayers == 0 ? s.settings_.maxPlayersPerRoom : o.maxPlayers;
        if (maxPlayers > s.settings_.maxPlayersPerRoom ||
            EncodedSize(o.customProperties) > kMaxRoomPropsBytes ||
            ListedBytes(o.customProperties, o.listedProperties) > kMaxListedBytes)
            return Fail(true, JoinError::InvalidOptions, m.name);
        auto room = std::make_unique<Room>();
        room->serverBufferBytes = &s.bufferedBytes_;
        room->name = m.name;
        room->createdAt = s.Now();
        // Rooms in turn take the next point of a golden-ratio walk around the second,
        // which keeps their beats evenly spread however many rooms there are; the same
        // point spreads the rooms' clock messages over their period.
        const double phase = std::fmod(static_cast<double>(s.roomsOpened_++) * 0.6180339887, 1.0);
        room->clockStart = room->createdAt - phase;
        room->clockSent = room->createdAt - phase * kRoomClockEvery;
        room->maxPlayers = maxPlayers;
        room->open = o.isOpen;
        room->visible = o.isVisible;
        room->password = o.password;
        room->props = o.customProperties;
        room->listed = o.listedProperties;
        Room& r = *room;
        s.rooms_.emplace(m.name, std::move(room));
        s.statsChanged_ = true;
        s.Log(LogLevel::Info, "room created " + Quote(r.name) + " by " + s.Who(c) + ", max " +
                                  std::to_string(r.maxPlayers) +
                                  (r.password.empty() ? "" : ", password protected"));
        s.EnterRoom(c, r, true);
    }

    void operator()(const msg::JoinRoom& m) {
        if (c.room || c.creating) return Fail(false, JoinError::AlreadyInRoom, m.name);
        auto it = s.rooms_.find(m.name);
        if (it == s.rooms_.end()) {
            // Held by another server: the address comes from the registry only.
            if (s.directory_ && m.followsRedirect)
                if (auto holder = s.directory_->HolderOf(m.name); !holder.empty())
                    return s.Send(c, msg::Redirect{false, m.name, holder});
            return Fail(false, JoinError::NotFound, m.name);
        }
        Room& r = *it->second;
        if (!r.open) return Fail(false, JoinError::Closed, m.name);
        if (static_cast<int>(r.members.size()) >= r.maxPlayers)
            return Fail(false, JoinError::Full, m.name);
        if (!r.password.empty()) {
            // Guesses are throttled per connection and per address, and logged per room
            // once a minute.
            const double now = s.Now();
            Throttle* there = nullptr;
            if (auto it = r.guessesFrom.find(c.host); it != r.guessesFrom.end())
                there = &it->second;
            else if (r.guessesFrom.size() < 1024)
                there = &r.guessesFrom[c.host];
            if (c.guesses.Blocked(now) || (there && there->Blocked(now))) {
                ++r.throttledSinceLog;
                return Fail(false, JoinError::TooManyAttempts, m.name, true);
            }
            if (!SamePassword(r.password, m.password)) {
                c.guesses.Wrong(now);
                if (there) there->Wrong(now);
                ++r.wrongSinceLog;
                return Fail(false, JoinError::WrongPassword, m.name, true);
            }
        }
        s.EnterRoom(c, r, false);
    }

    void operator()(const msg::LeaveRoom&) {
        if (c.room) s.LeaveCurrentRoom(c);
        s.Send(c, msg::RoomLeft{});
    }

    void operator()(const msg::SetPlayerProps& m) {
        if (!InRoom()) return;
        auto* me = c.room->Find(c.actor);
        Properties merged = me->props;
        for (const auto& [k, v] : m.props) merged[k] = v;
        if (merged.size() > kMaxProperties || EncodedSize(merged) > kMaxPlayerPropsBytes)
            return s.Refuse(c, ErrorCode::InvalidArgument, "player properties over their bound");
        me->props = std::move(merged);
        s.SendToRoom(*c.room, Channel::Reliable,
                     Encode(ServerMessage{msg::PlayerProps{c.actor, m.props}}));
    }

    void operator()(const msg::SetRoomProps& m) {
        if (!InRoom()) return;
        Room& r = *c.room;
        Properties merged = r.props;
        for (const auto& [k, v] : m.props) merged[k] = v;
        if (merged.size() > kMaxProperties || EncodedSize(merged) > kMaxRoomPropsBytes)
            return s.Refuse(c, ErrorCode::InvalidArgument, "room properties over their bound");
        if (ListedBytes(merged, r.listed) > kMaxListedBytes)
            return s.Refuse(c, ErrorCode::InvalidArgument, "listed properties over their bound");
        r.props = std::move(merged);
        bool listChange = false;
        if (m.setOpen && r.open != m.isOpen) {
            r.open = m.isOpen;
            listChange = true;
        }
        if (m.setVisible && r.visible != m.isVisible) {
            r.visible = m.isVisible;
            listChange = true;
        }
        for (const auto& [k, v] : m.props)
            if (std::find(r.listed.begin(), r.listed.end(), k) != r.listed.end()) listChange = true;
        s.SendToRoom(r, Channel::Reliable,
                     Encode(ServerMessage{msg::RoomProps{r.open, r.visible, m.props}}));
        if (listChange) s.MarkListChanged(r);
    }

    void operator()(const msg::Kick& m) {
        if (!InRoom()) return;
        Room& r = *c.room;
        if (c.actor != r.master) {
            s.Log(LogLevel::Info, "kick refused in " + Quote(r.name) + " for " + s.Who(c) +
                                      ": not the master client");
            return s.Refuse(c, ErrorCode::NotMaster, "only the master client can kick");
        }
        auto* target = r.Find(m.actor);
        if (!target) return s.Refuse(c, ErrorCode::InvalidArgument, "no such player");
        Conn& victim = *target->conn;
        ++s.stats_.kicks;
        s.Log(LogLevel::Info,
              "kick " + s.Who(victim) + " from " + Quote(r.name) + " by master " + s.Who(c));
        s.Close(victim, CloseCause::Kicked, "kicked by the master client");
    }

    bool Owns(std::int32_t viewId) {
        auto it = c.room->views.find(viewId);
        if (it == c.room->views.end()) {
            s.Refuse(c, ErrorCode::UnknownView, "unknown view " + std::to_string(viewId));
            return false;
        }
        if (it->second != c.actor) {
            s.Refuse(c, ErrorCode::NotOwner, "view " + std::to_string(viewId) + " is not yours");
            return false;
        }
        return true;
    }

    void operator()(const msg::Instantiate& m) {
        if (!InRoom()) return;
        Room& r = *c.room;
        if (OwnerOfView(m.viewId) != c.actor || m.viewId % kViewsPerActor == 0)
            return s.Refuse(c, ErrorCode::NotOwner, "view id outside your range");
        if (r.views.count(m.viewId)) return s.Refuse(c, ErrorCode::ViewTaken, "view id taken");
        Bytes out = Encode(ServerMessage{
            msg::Instantiated{c.actor, m.viewId, m.templateName, m.position, m.rotation}});
        if (!r.CanBuffer(c.actor, out.size(), s.settings_.maxBufferedPerRoom,
                         s.settings_.maxBufferedBytesPerRoom) ||
            !s.CanBufferAnywhere(out.size()))
            return s.Refuse(c, ErrorCode::BufferFull, "room buffer full");
        r.views[m.viewId] = c.actor;
        s.SendToRoom(r, Channel::Reliable, out, c.peer);
        r.Buffer(c.actor, m.viewId, Channel::Reliable, std::move(out));
    }

    void operator()(const msg::Destroy& m) {
        if (!InRoom() || !Owns(m.viewId)) return;
        Room& r = *c.room;
        r.views.erase(m.viewId);
        r.Unbuffer([&](const Room::Buffered& b) { return b.viewId == m.viewId; });
        s.SendToRoom(r, Channel::Reliable, Encode(ServerMessage{msg::Destroyed{m.viewId}}), c.peer);
    }

    void operator()(const msg::Rpc& m) {
        if (!InRoom()) return;
        Room& r = *c.room;
        // Scene objects (the chat) take every member's calls; player objects only their
        // owner's. What stays for later joiners comes from the owner only, and the scene's
        // owner is the master client.
        if (!IsSceneView(m.viewId) && !Owns(m.viewId)) return;
        if (IsSceneView(m.viewId) && IsBuffered(m.target) && c.actor != r.master)
            return s.Refuse(c, ErrorCode::NotMaster,
                            "buffered scene calls come from the master client");
        // A call the sender put with its byte arrays stays with them, buffered and relayed.
        const Channel ch =
            HasBytes(m.args) || channel == Channel::Bulk ? Channel::Bulk : Channel::Reliable;
        Bytes out = EncodeRpcEvent(c.actor, m.viewId, packet.subspan(m.bodyOffset));
        if (out.size() > s.settings_.maxMessageBytes)
            return s.Refuse(c, ErrorCode::InvalidArgument, "call too large to relay");
        Compaction compaction;
        // Compaction tells settings of one kind apart by their first argument.
        const std::string_view key = !m.args.empty() && m.args[0].Is(ValueType::String)
                                         ? std::string_view(m.args[0].AsString())
                                         : "";
        if (IsBuffered(m.target)) {
            Room::Share freed{0, 0};
            if (!IsSceneView(m.viewId))
                compaction = r.CompactionFor(m.viewId, m.method, key, freed);
            if (compaction.keep &&
                (!r.CanBuffer(c.actor, out.size(), s.settings_.maxBufferedPerRoom,
                              s.settings_.maxBufferedBytesPerRoom, freed) ||
                 !s.CanBufferAnywhere(out.size())))
                return s.Refuse(c, ErrorCode::BufferFull, "room buffer full");
        }
        switch (m.target) {
            case RpcTarget::All:
            case RpcTarget::AllBuffered: s.SendToRoom(r, ch, out); break;
            case RpcTarget::Others:
            case RpcTarget::OthersBuffered: s.SendToRoom(r, ch, out, c.peer); break;
            case RpcTarget::MasterClient:
                if (auto* master = r.Find(r.master)) {
                    s.Deliver(*master->conn, ch, out);
                    ++s.counters_.relayed;
                }
                break;
        }
        if (!IsBuffered(m.target)) return;
        if (!compaction.drop.empty()) {
            r.Unbuffer([&](const Room::Buffered& b) {
                return std::binary_search(compaction.drop.begin(), compaction.drop.end(), b.seq);
            });
        }
        if (compaction.keep)
            r.Buffer(c.actor, m.viewId, ch, std::move(out), m.method, std::string(key));
    }

    void operator()(const msg::Stream& m) {
        if (!InRoom()) return;
        Room& r = *c.room;
        if (IsSceneView(m.viewId)) {
            if (c.actor != r.master)
                return s.Refuse(c, ErrorCode::NotMaster,
                                "scene streams come from the master client");
        } else if (!Owns(m.viewId)) {
            return;
        }
        const Bytes out = EncodeStreamEvent(c.actor, m.viewId, packet.subspan(m.bodyOffset));
        if (out.size() > s.settings_.maxMessageBytes)
            return s.Refuse(c, ErrorCode::InvalidArgument, "stream too large to relay");
        s.SendToRoom(r, Channel::Stream, out, c.peer);
    }
};

RoomServer::RoomServer(Transport& transport, ServerSettings settings, Clock clock, LogSink log)
    : transport_(transport),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      log_(log ? std::move(log) : SpdlogSink()),
      outbox_(transport, settings_.batchBytes) {
    startedAt_ = passOpened_ = Now();
}

RoomServer::~RoomServer() = default;

void RoomServer::Log(LogLevel level, const std::string& line) const { log_(level, line); }

std::string RoomServer::Who(const Conn& c) const {
    std::string s = "#" + std::to_string(c.serial) + " " + Quote(c.nickname);
    if (c.actor) s += " (actor " + std::to_string(c.actor) + ")";
    return s;
}

void RoomServer::Service(int timeoutMs) {
    transport_.Service(*this, timeoutMs);
    Tick();
    outbox_.Flush();
    transport_.Flush();
    const double now = Now();
    if (counters_.received != passReceived_)
        stats_.delivery.Observe(now - passOpened_, counters_.received - passReceived_);
    passReceived_ = counters_.received;
    passOpened_ = now;
}

void RoomServer::Run(const std::atomic<bool>& stop, const std::function<void()>& afterPass) {
    // With a tick, what arrives between two passes waits in the socket and goes out
    // together: one packet per peer and channel per pass instead of one per message, and
    // one walk over the transport's peers per pass instead of one per arrival.
    using Steady = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double, std::milli>(settings_.tickMs));
    auto next = Steady::now();
    while (!stop.load(std::memory_order_relaxed)) {
        Service(settings_.tickMs > 0 ? 0 : 5);
        if (afterPass) afterPass();
        if (settings_.tickMs <= 0) continue;
        next += tick;
        const auto now = Steady::now();
        if (next < now)
            next = now;  // behind: the next pass starts at once, no catching up
        else
            std::this_thread::sleep_until(next);
    }
}

void RoomServer::Send(const Conn& c, const ServerMessage& m) {
    const Bytes b = Encode(m);
    if (b.size() > settings_.maxMessageBytes) {  // every bound above should make this impossible
        Log(LogLevel::Error, "message of " + std::to_string(b.size()) + " bytes for " + Who(c) +
                                 " not sent: over the message limit");
        return;
    }
    outbox_.Send(c.peer, Channel::Reliable, b);
}

void RoomServer::SendRoomClock(const Conn& c, const Room& r) {
    if (!transport_.KeepsRoomClock(c.peer)) return;
    const auto ms = static_cast<std::int64_t>(std::floor((Now() - r.clockStart) * 1000));
    Send(c, msg::RoomClock{static_cast<std::uint32_t>(ms)});  // wraps after 49 days
}

void RoomServer::Deliver(Conn& c, Channel ch, std::span<const std::uint8_t> packet) {
    if (!c.replaying) {
        outbox_.Send(c.peer, ch, packet);
        return;
    }
    if (ch == Channel::Stream) return;  // stale by the time the replay is done
    c.held.emplace_back(ch, Bytes(packet.begin(), packet.end()));
    c.heldBytes += packet.size();
}

void RoomServer::SendToRoom(const Room& room, Channel ch, std::span<const std::uint8_t> packet,
                            PeerId except) {
    scratch_.clear();
    for (const auto& m : room.members) {
        if (m.peer == except) continue;
        if (m.conn->replaying) {
            Deliver(*m.conn, ch, packet);
            ++counters_.relayed;
        } else {
            scratch_.push_back(m.peer);
        }
    }
    if (scratch_.empty()) return;
    outbox_.SendToMany(scratch_, ch, packet);
    counters_.relayed += scratch_.size();
}

std::size_t RoomServer::ReplayWindow() const {
    return std::max(settings_.maxMessageBytes, settings_.maxQueuedBytesPerPeer / 4);
}

void RoomServer::PumpReplay(Conn& c) {
    std::size_t queued = transport_.QueuedBytes(c.peer) + outbox_.HeldBytes(c.peer);
    auto send = [&](Channel ch, const Bytes& packet) {
        outbox_.Send(c.peer, ch, packet);
        queued += packet.size();
        sentSinceSweep_ += packet.size();
    };
    while (c.replaying && queued < ReplayWindow() &&
           queuedTotal_ + sentSinceSweep_ < settings_.maxQueuedBytes) {
        if (Room* r = c.room; r && c.replayNext < c.replayEnd) {
            auto it = std::lower_bound(
                r->buffer.begin(), r->buffer.end(), c.replayNext,
                [](const Room::Buffered& b, std::uint64_t seq) { return b.seq < seq; });
            if (it != r->buffer.end() && it->seq < c.replayEnd) {
                send(it->channel, it->packet);
                c.replayNext = it->seq + 1;
                continue;
            }
            c.replayNext = c.replayEnd;
        }
        if (c.held.empty()) {
            c.replaying = false;
            break;
        }
        send(c.held.front().first, c.held.front().second);
        c.heldBytes -= c.held.front().second.size();
        c.held.pop_front();
    }
}

void RoomServer::PumpReplays() {
    std::erase_if(replaying_, [&](PeerId peer) {
        auto it = conns_.find(peer);
        if (it == conns_.end() || !it->second->replaying) return true;
        PumpReplay(*it->second);
        return !it->second->replaying;
    });
}

std::size_t RoomServer::BufferedBytes() const { return bufferedBytes_; }

std::size_t RoomServer::QueuedBytes() const {
    std::size_t total = 0;
    for (const auto& [peer, conn] : conns_)
        total += transport_.QueuedBytes(peer) + outbox_.HeldBytes(peer) + conn->heldBytes;
    return total;
}

void RoomServer::CheckQueues() {
    std::vector<std::pair<std::size_t, Conn*>> queues;
    std::size_t total = 0;
    for (auto& [peer, conn] : conns_) {
        if (conn->closing) continue;
        const std::size_t q =
            transport_.QueuedBytes(peer) + outbox_.HeldBytes(peer) + conn->heldBytes;
        queues.emplace_back(q, conn.get());
        total += q;
    }
    // The longest queues go first, until every one and their sum are within bounds.
    std::sort(queues.begin(), queues.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [q, c] : queues) {
        if (q <= settings_.maxQueuedBytesPerPeer && total <= settings_.maxQueuedBytes) break;
        Log(LogLevel::Warning, "connection " + Who(*c) + " " + c->address + " closed: too slow, " +
                                   std::to_string(q) + " bytes queued");
        Close(*c, CloseCause::TooSlow, "too slow", true);
        total -= q;
    }
    queuedTotal_ = total;
    sentSinceSweep_ = 0;
}

void RoomServer::CountRefusal(std::string_view reason) {
    ++counters_.refused;
    stats_.refusals.Count(reason, Now());
}

void RoomServer::Refuse(Conn& c, ErrorCode code, const std::string& text) {
    CountRefusal(ErrorCodeName(code));
    // Answers to refused messages are limited too, so refusals cannot be used to flood.
    if (c.errors.Take(1, Now())) Send(c, msg::Error{code, text});
}

void RoomServer::Close(Conn& c, CloseCause cause, const std::string& text, bool now) {
    if (c.closing) return;
    if (!now) Send(c, msg::Closing{cause, text});
    c.closing = true;
    c.cause = cause;
    if (c.room) LeaveCurrentRoom(c);
    c.StopReplay();
    lobby_.erase(c.peer);
    // The transport closes once its queue is out: what the outbox holds goes in first.
    if (now) {
        outbox_.Forget(c.peer);
        transport_.DisconnectNow(c.peer, static_cast<std::uint32_t>(cause));
    } else {
        outbox_.Flush(c.peer);
        transport_.Disconnect(c.peer, static_cast<std::uint32_t>(cause));
    }
}

bool RoomServer::Admit(Conn& c, std::size_t bytes) {
    const double now = Now();
    if (now - c.windowStart >= 10.0) {
        c.windowStart = now;
        c.malformed = 0;
        c.overRate = 0;
    }
    if (c.messages.Take(1, now) && c.bytes.Take(static_cast<double>(bytes), now)) return true;
    ++c.overRate;
    if (c.overRate > settings_.floodLimit) {
        Log(LogLevel::Warning, "connection " + Who(c) + " closed: flooding");
        Close(c, CloseCause::Flooding, "too many messages");
    } else {
        Refuse(c, ErrorCode::RateLimited, "too many messages");
    }
    return false;
}

void RoomServer::OnConnected(PeerId peer) {
    const double now = Now();
    auto conn = std::make_unique<Conn>();
    Conn& c = *conn;
    c.peer = peer;
    c.serial = nextSerial_++;
    c.address = transport_.PeerAddress(peer);
    c.host = c.address.substr(0, c.address.rfind(':'));
    c.connectedAt = c.lastActivity = c.windowStart = now;
    c.messages.Init(settings_.messagesPerSecond, settings_.messageBurst, now);
    c.bytes.Init(static_cast<double>(settings_.bytesPerSecond),
                 static_cast<double>(settings_.byteBurst), now);
    c.errors.Init(20, 20, now);
    transport_.SetPeerTimeout(peer, settings_.timeoutSeconds);
    conns_[peer] = std::move(conn);
    ++counters_.connections;
    if (static_cast<int>(conns_.size()) > settings_.maxConnections) {
        Log(LogLevel::Warning, "connection refused " + c.address + ": server full");
        CountRefusal(CloseCauseName(CloseCause::ServerFull));
        Close(c, CloseCause::ServerFull, "server full");
    }
}

void RoomServer::OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) {
    auto it = conns_.find(peer);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.room) LeaveCurrentRoom(c);
    lobby_.erase(peer);
    outbox_.Forget(peer);
    if (timedOut && !c.closing) ++stats_.timeouts;
    std::string cause;
    if (c.closing)
        cause = std::string(CloseCauseName(c.cause));
    else if (timedOut)
        cause = "timed out";
    else
        cause = code == 0 ? "left" : "closed by client (" + std::to_string(code) + ")";
    if (c.welcomed) {
        --welcomed_;
        statsChanged_ = true;
        char dur[32];
        std::snprintf(dur, sizeof dur, "%.1f", Now() - c.connectedAt);
        Log(LogLevel::Info, "connection #" + std::to_string(c.serial) + " " + c.address + " " +
                                Quote(c.nickname) + " closed: " + cause + " after " + dur + " s, " +
                                std::to_string(c.in) + " messages");
    }
    conns_.erase(it);
}

void RoomServer::OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> data) {
    auto it = conns_.find(peer);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    ++stats_.packetsIn;
    stats_.bytesIn += data.size();
    if (c.closing) return;
    c.lastActivity = Now();
    if (!Admit(c, data.size())) return;
    auto m = DecodeClient(data, settings_.maxMessageBytes);
    if (!m) {
        ++counters_.malformed;
        if (++c.malformed > settings_.malformedLimit) {
            Log(LogLevel::Warning,
                "connection " + Who(c) + " " + c.address + " closed: malformed messages");
            return Close(c, CloseCause::Malformed, "malformed messages");
        }
        return Refuse(c, ErrorCode::Malformed, "malformed message");
    }
    ++counters_.received;
    ++c.in;
    if (!c.welcomed && !std::holds_alternative<msg::Hello>(*m) &&
        !std::holds_alternative<msg::StatusRequest>(*m)) {
        Log(LogLevel::Info, "connection refused " + c.address + ": no hello");
        return Close(c, CloseCause::BadHello, "hello first");
    }
    std::visit(Handler{*this, c, data, channel}, *m);
}

void RoomServer::EnterRoom(Conn& c, Room& r, bool created) {
    lobby_.erase(c.peer);
    c.room = &r;
    c.actor = r.nextActor++;
    if (r.members.empty()) r.master = c.actor;
    r.members.push_back({c.actor, c.peer, &c, {}, UniqueName(r.members, c.nickname)});
    const std::string& nickname = r.members.back().nickname;

    msg::RoomJoined j;
    j.name = r.name;
    j.actor = c.actor;
    j.master = r.master;
    j.maxPlayers = static_cast<std::uint8_t>(r.maxPlayers);
    j.isOpen = r.open;
    j.isVisible = r.visible;
    j.hasPassword = !r.password.empty();
    j.created = created;
    j.props = r.props;
    j.listed = r.listed;
    // Players' properties go along while the message stays well within the limit; the
    // rest follow one player per message.
    std::size_t used = EncodedSize(r.props);
    std::vector<const Room::Member*> later;
    for (const auto& m : r.members) {
        const std::size_t bytes = EncodedSize(m.props);
        if (used + bytes <= PageBudget()) {
            j.players.push_back({m.actor, m.nickname, m.props});
            used += bytes;
        } else {
            j.players.push_back({m.actor, m.nickname, {}});
            later.push_back(&m);
        }
    }
    Send(c, j);
    SendRoomClock(c, r);
    for (const auto* m : later) Send(c, msg::PlayerProps{m->actor, m->props});
    // The joiner gets every buffered instantiation and call in the order they were sent,
    // as fast as it takes them.
    c.replaying = true;
    c.replayNext = 0;
    c.replayEnd = r.nextSeq;
    replaying_.push_back(c.peer);
    PumpReplay(c);
    SendToRoom(r, Channel::Reliable,
               Encode(ServerMessage{msg::PlayerJoined{{c.actor, nickname, {}}}}), c.peer);
    Log(LogLevel::Debug, Who(c) + " joined " + Quote(r.name) +
                             (nickname == c.nickname ? "" : " as " + Quote(nickname)));
    MarkListChanged(r);
}

void RoomServer::LeaveCurrentRoom(Conn& c) {
    Room& r = *c.room;
    const std::int32_t actor = c.actor;
    c.room = nullptr;
    c.actor = 0;
    c.StopReplay();
    std::erase_if(r.members, [&](const Room::Member& m) { return m.actor == actor; });
    // The leaver's objects go, and with them every buffered entry about them or from it.
    std::erase_if(r.views, [&](const auto& v) { return v.second == actor; });
    r.Unbuffer([&](const Room::Buffered& b) {
        return b.sender == actor || (!IsSceneView(b.viewId) && OwnerOfView(b.viewId) == actor);
    });
    if (r.members.empty()) {
        Log(LogLevel::Info, "room closed " + Quote(r.name));
        if (r.shownInLobby) {
            RoomInfo gone = InfoOf(r);
            gone.playerCount = 0;
            gone.removed = true;
            closedRooms_.push_back(std::move(gone));
        }
        const std::string name = r.name;
        if (directory_) directory_->RoomClosed(name);
        bufferedBytes_ -= r.bufferBytes;
        std::erase(listChanged_, name);
        rooms_.erase(name);
        statsChanged_ = true;
        return;
    }
    if (r.master == actor) r.master = r.members.front().actor;  // lowest actor present
    SendToRoom(r, Channel::Reliable, Encode(ServerMessage{msg::PlayerLeft{actor, r.master}}));
    MarkListChanged(r);
}

RoomInfo RoomServer::InfoOf(const Room& r) const {
    RoomInfo info;
    info.name = r.name;
    info.playerCount = static_cast<std::uint8_t>(r.members.size());
    info.maxPlayers = static_cast<std::uint8_t>(r.maxPlayers);
    info.isOpen = r.open;
    info.isVisible = r.visible;
    info.hasPassword = !r.password.empty();
    for (const auto& key : r.listed)
        if (auto it = r.props.find(key); it != r.props.end()) info.listed.emplace(key, it->second);
    return info;
}

void RoomServer::MarkListChanged(Room& r) {
    if (std::find(listChanged_.begin(), listChanged_.end(), r.name) == listChanged_.end())
        listChanged_.push_back(r.name);
}

std::size_t RoomServer::PageBudget() const { return settings_.maxMessageBytes / 2; }

template <class Entry>
std::vector<std::vector<Entry>> RoomServer::Pages(const std::vector<Entry>& entries) const {
    std::vector<std::vector<Entry>> pages(1);
    std::size_t used = 0;
    for (const auto& e : entries) {
        const std::size_t bytes = EncodedSize(e);
        if (!pages.back().empty() &&
            (used + bytes > PageBudget() || pages.back().size() >= kMaxListEntries)) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(e);
        used += bytes;
    }
    return pages;
}

void RoomServer::SendRoomList(const std::vector<RoomInfo>& entries, std::span<const PeerId> peers) {
    if (peers.empty() || entries.empty()) return;
    for (auto& page : Pages(entries))
        outbox_.SendToMany(peers, Channel::Reliable,
                           Encode(ServerMessage{msg::RoomList{std::move(page)}}));
}

void RoomServer::FlushRoomList() {
    if (listChanged_.empty() && closedRooms_.empty()) return;
    std::vector<RoomInfo> entries = std::move(closedRooms_);
    closedRooms_.clear();
    for (const auto& name : listChanged_) {
        auto it = rooms_.find(name);
        if (it == rooms_.end()) continue;
        Room& r = *it->second;
        if (r.Listed()) {
            entries.push_back(InfoOf(r));
            r.shownInLobby = true;
        } else if (r.shownInLobby) {
            // Hidden rooms leave the list with their last information.
            RoomInfo info = InfoOf(r);
            info.removed = true;
            entries.push_back(std::move(info));
            r.shownInLobby = false;
        }
    }
    listChanged_.clear();
    if (entries.empty()) return;
    scratch_.assign(lobby_.begin(), lobby_.end());
    SendRoomList(entries, scratch_);
}

void RoomServer::SendStatus(Conn& c, bool full, bool withServers) {
    std::vector<RoomStatus> rooms = Status(full);
    std::vector<std::string> holders(rooms.size(), directory_ ? directory_->SelfAddress() : "");
    if (directory_) {
        for (const auto& other : directory_->OtherRooms()) {
            if (!full && !other.info.isVisible) continue;
            RoomStatus st;  // what the registry knows: counts, no players' names
            st.name = other.info.name;
            st.maxPlayers = other.info.maxPlayers;
            st.isOpen = other.info.isOpen;
            st.isVisible = other.info.isVisible;
            st.hasPassword = other.info.hasPassword;
            st.players.resize(other.info.playerCount);
            rooms.push_back(std::move(st));
            holders.push_back(other.server);
        }
    }
    auto pages = Pages(rooms);
    std::size_t first = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        msg::Status page;
        page.uptimeSeconds = static_cast<std::uint32_t>(Now() - startedAt_);
        page.playersOnline = TotalPlayers();
        page.roomCount = TotalRooms();
        if (withServers)
            page.servers.assign(
                holders.begin() + static_cast<std::ptrdiff_t>(first),
                holders.begin() + static_cast<std::ptrdiff_t>(first + pages[i].size()));
        first += pages[i].size();
        page.rooms = std::move(pages[i]);
        page.last = i + 1 == pages.size();
        Send(c, page);
    }
}

std::vector<RoomInfo> RoomServer::RoomInfos() const {
    std::vector<RoomInfo> out;
    out.reserve(rooms_.size());
    for (const auto& [name, r] : rooms_) out.push_back(InfoOf(*r));
    return out;
}

void RoomServer::PushLobbyEntries(const std::vector<RoomInfo>& entries) {
    if (entries.empty() || lobby_.empty()) return;
    scratch_.assign(lobby_.begin(), lobby_.end());
    SendRoomList(entries, scratch_);
}

void RoomServer::Claimed(std::uint64_t ticket, bool granted) {
    auto pending = pendingCreates_.find(ticket);
    if (pending == pendingCreates_.end()) return;
    const PendingCreate p = std::move(pending->second);
    pendingCreates_.erase(pending);
    auto it = conns_.find(p.peer);
    if (it == conns_.end() || it->second->serial != ticket || it->second->closing) {
        if (granted && directory_ && !rooms_.count(p.request.name))
            directory_->RoomClosed(p.request.name);
        return;
    }
    Conn& c = *it->second;
    c.creating = false;
    Handler h{*this, c, {}, Channel::Reliable, true};
    if (!granted) return h.Fail(true, JoinError::NameTaken, p.request.name);
    h(p.request);
}

int RoomServer::TotalPlayers() const {
    return welcomed_ + (directory_ ? directory_->OtherPlayers() : 0);
}

int RoomServer::TotalRooms() const {
    return RoomCount() + (directory_ ? static_cast<int>(directory_->OtherRooms().size()) : 0);
}

std::vector<RoomStatus> RoomServer::Status(bool full) const {
    std::vector<RoomStatus> out;
    for (const auto& [name, r] : rooms_) {
        if (!full && !r->visible) continue;
        RoomStatus s;
        s.name = name;
        s.maxPlayers = static_cast<std::uint8_t>(r->maxPlayers);
        s.isOpen = r->open;
        s.isVisible = r->visible;
        s.hasPassword = !r->password.empty();
        s.master = r->master;
        s.buffered = static_cast<std::uint32_t>(r->buffer.size());
        for (const auto& m : r->members) s.players.push_back({m.actor, m.nickname, {}});
        if (!full) {  // the count only, as the lobby shows it
            s.master = 0;
            s.buffered = 0;
            for (auto& p : s.players) p = {};
        }
        out.push_back(std::move(s));
    }
    return out;
}

OperatorSnapshot RoomServer::Snapshot() const {
    const double now = Now();
    OperatorSnapshot s;
    s.uptimeSeconds = now - startedAt_;
    s.playersOnline = welcomed_;
    s.connections = static_cast<int>(conns_.size());
    for (const auto& [name, r] : rooms_) {
        s.rooms.push_back({name,
                           static_cast<int>(r->members.size()),
                           r->maxPlayers,
                           now - r->createdAt,
                           r->open,
                           r->visible,
                           !r->password.empty(),
                           static_cast<std::uint32_t>(r->buffer.size()),
                           {}});
        for (const auto& m : r->members) s.rooms.back().nicknames.push_back(m.nickname);
        s.bufferedCalls += r->buffer.size();
    }
    s.messagesIn = stats_.packetsIn;
    s.bytesIn = stats_.bytesIn;
    s.malformed = counters_.malformed;
    s.messagesOut = outbox_.Counters().messages;
    s.bytesOut = outbox_.Counters().bytes;
    s.packetsOut = outbox_.Counters().packets;
    s.datagramsIn = transport_.DatagramsReceived();
    s.datagramsOut = transport_.DatagramsSent();
    s.deliveries = counters_.relayed;
    s.refusals = stats_.refusals.Totals();
    s.recentRefusals = stats_.refusals.Recent(now);
    s.kicks = stats_.kicks;
    s.timeouts = stats_.timeouts;
    s.delivery = stats_.delivery;
    s.bufferedBytes = bufferedBytes_;
    s.queuedBytes = QueuedBytes();
    if (directory_) s.registry = directory_->StateText();
    return s;
}

void RoomServer::Tick() {
    const double now = Now();
    PumpReplays();
    if (now - lastSweep_ >= 0.1) {
        lastSweep_ = now;
        CheckQueues();
        std::vector<Conn*> late;
        for (auto& [peer, conn] : conns_) {
            Conn& c = *conn;
            if (c.closing) continue;
            if (!c.welcomed && now - c.connectedAt >= settings_.helloSeconds)
                late.push_back(&c);
            else if (settings_.idleSeconds > 0 && now - c.lastActivity >= settings_.idleSeconds)
                late.push_back(&c);
        }
        // Members learn their room's clock when they join and again now and then, so
        // that clocks running at slightly different speeds stay together.
        for (auto& [name, r] : rooms_) {
            if (now - r->clockSent < kRoomClockEvery) continue;
            r->clockSent = now;
            for (const auto& m : r->members) SendRoomClock(*m.conn, *r);
        }
        for (Conn* c : late) {
            const bool hello = !c->welcomed;
            Log(LogLevel::Info, "connection " + Who(*c) + " " + c->address +
                                    (hello ? " closed: no hello in time" : " closed: idle"));
            Close(*c, hello ? CloseCause::HelloTimeout : CloseCause::Idle,
                  hello ? "no hello in time" : "idle");
        }
    }
    if (now - lastGuessLog_ >= 60) {
        lastGuessLog_ = now;
        for (auto& [name, r] : rooms_) {
            if (r->wrongSinceLog || r->throttledSinceLog)
                Log(LogLevel::Warning,
                    "room " + Quote(name) + ": " + std::to_string(r->wrongSinceLog) +
                        " wrong passwords and " + std::to_string(r->throttledSinceLog) +
                        " tries refused as too many in the last minute");
            r->wrongSinceLog = r->throttledSinceLog = 0;
            std::erase_if(r->guessesFrom, [&](const auto& g) { return g.second.Stale(now); });
        }
    }
    if (const auto dropped = transport_.HandshakesDropped();
        dropped > pressureLogged_ && now - lastPressureLog_ >= 60) {
        Log(LogLevel::Warning, "connection pressure: " + std::to_string(dropped - pressureLogged_) +
                                   " handshakes never completed were dropped");
        pressureLogged_ = dropped;
        lastPressureLog_ = now;
    }
    if (directory_) directory_->Poll(*this);
    FlushRoomList();
    if (statsChanged_ && now - lastStats_ >= settings_.statsIntervalSeconds) {
        statsChanged_ = false;
        lastStats_ = now;
        scratch_.clear();
        for (const auto& [peer, c] : conns_)
            if (c->welcomed && !c->closing) scratch_.push_back(peer);
        outbox_.SendToMany(scratch_, Channel::Reliable,
                           Encode(ServerMessage{msg::Stats{TotalPlayers(), TotalRooms()}}));
    }
}

void RoomServer::Shutdown() {
    std::vector<Conn*> all;
    for (auto& [peer, c] : conns_) all.push_back(c.get());
    for (Conn* c : all) Close(*c, CloseCause::ServerShutdown, "server shutting down");
    outbox_.Flush();
    transport_.Flush();
}

}  // namespace kemudi::net
