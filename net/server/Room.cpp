#include "net/server/Room.h"

#include "net/server/ServerText.h"

namespace kemudi::net {

bool RoomServer::Room::StillToReplay(std::uint64_t seq) const {
    return std::any_of(members.begin(), members.end(), [&](const Member& m) {
        return m.conn->replaying && m.conn->replayNext <= seq && seq < m.conn->replayEnd;
    });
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

}  // namespace kemudi::net
