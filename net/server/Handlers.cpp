#include "net/names/Names.h"
#include "net/server/Room.h"
#include "net/server/ServerText.h"

#include <cmath>

namespace kemudi::net {

// One method per client message; runs with the connection already admitted.
struct RoomServer::Handler {
    RoomServer& s;
    Conn& c;
    std::span<const std::uint8_t> packet;
    Channel channel = Channel::Reliable;  // the one the message came on
    bool claimed = false;  // a create whose name the registry granted, a join it looked up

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
        // A nickname is kept as it will be shown: nothing invisible, nothing that turns
        // the text around, no spaces at its ends.
        auto nick = CleanName(m.nickname);
        if (!nick.error.empty()) {
            s.Log(LogLevel::Info, "connection refused " + c.address + ": nickname " +
                                      Quote(m.nickname) + ": " + nick.error);
            return s.Close(c, CloseCause::BadHello, "nickname: " + nick.error);
        }
        c.welcomed = true;
        c.nickname = std::move(nick.name);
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
            // Held by another server: the address comes from the registry only. A room
            // made there since the last heartbeat is asked for by its name's claim, which
            // its creator's server holds before the creator hears the room is made.
            if (s.directory_ && m.followsRedirect) {
                if (auto holder = s.directory_->HolderOf(m.name); !holder.empty())
                    return s.Send(c, msg::Redirect{false, m.name, holder});
                if (!claimed && c.lookups.Take(1, s.Now()) &&
                    s.directory_->LookUp(m.name, c.serial)) {
                    c.creating = true;
                    s.pendingJoins_[c.serial] = {c.peer, m};
                    return;
                }
            }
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
            Throttle* there = s.GuessesFrom(c, r);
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
        if (IsSceneView(m.viewId) && !IsBuffered(m.target) && !s.AdmitChat(c)) return;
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

void RoomServer::Found(std::uint64_t ticket, const std::string& address) {
    auto pending = pendingJoins_.find(ticket);
    if (pending == pendingJoins_.end()) return;
    const PendingJoin p = std::move(pending->second);
    pendingJoins_.erase(pending);
    auto it = conns_.find(p.peer);
    if (it == conns_.end() || it->second->serial != ticket || it->second->closing) return;
    Conn& c = *it->second;
    c.creating = false;
    if (!rooms_.count(p.request.name) && !address.empty() && directory_ &&
        address != directory_->SelfAddress())
        return Send(c, msg::Redirect{false, p.request.name, address});
    Handler{*this, c, {}, Channel::Reliable, true}(p.request);
}

void RoomServer::RoomPlaces(int& places, int& free) const {
    places = free = 0;
    for (const auto& [name, r] : rooms_) {
        places += r->maxPlayers;
        free += std::max(0, r->maxPlayers - static_cast<int>(r->members.size()));
    }
}

}  // namespace kemudi::net
