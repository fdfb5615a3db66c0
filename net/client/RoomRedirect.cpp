// Following a server's redirect: a second connection to the server that holds (or is to
// make) the room, taken over once it is welcomed, the first one closed after it.
#include <algorithm>

#include "net/client/RoomClient.h"
#include "net/protocol/Batch.h"
#include "net/transport/EnetTransport.h"

namespace kemudi::net {

void RoomClient::StartMove(const msg::Redirect& m) {
    // Only for what this client asked, only once, only where it asked to be sent.
    const std::string& asked = lastIsCreate_ ? lastCreate_.name : lastJoin_.name;
    if (state_ != ClientState::Joining || !redirects_ || next_ || redirected_ ||
        m.create != lastIsCreate_ || m.name != asked)
        return;
    std::string host;
    std::uint16_t port = 0;
    redirected_ = true;
    if (!ParseHostPort(m.address, 0, host, port) || port == 0) return MoveFailed();
    next_ = factory_ ? factory_() : EnetTransport::CreateClient(settings_.maxMessageBytes);
    nextPeer_ = next_ ? next_->Connect(host, port) : kNoPeer;
    if (nextPeer_ == kNoPeer) return MoveFailed();
    // A handshake in a crowd may need its resends: 5 s, however soon a quiet server is
    // given up once connected.
    next_->SetPeerTimeout(nextPeer_, 5.0);
    nextRedirects_ = false;
    nextAddress_ = host + ":" + std::to_string(port);
}

void RoomClient::NextHandler::OnConnected(PeerId peer) {
    if (!Ours(peer)) return;
    const Bytes hello = Encode(ClientMessage{msg::Hello{kProtocolVersion, client.nickname_}});
    client.next_->Send(peer, Channel::Reliable, hello);
}

void RoomClient::NextHandler::OnDisconnected(PeerId peer, std::uint32_t code, bool timedOut) {
    if (Moved()) return client.OnDisconnected(peer, code, timedOut);
    if (Ours(peer))
        client.MoveFailed(code == static_cast<std::uint32_t>(CloseCause::ServerFull) && !timedOut);
}

void RoomClient::NextHandler::OnReceived(PeerId peer, Channel channel,
                                         std::span<const std::uint8_t> data) {
    if (Moved()) return client.OnReceived(peer, channel, data);
    if (!Ours(peer)) return;
    const Transport* next = client.next_.get();
    bool moved = false;
    for (const auto& m : DecodeServerPacket(data, client.settings_.maxMessageBytes)) {
        if (moved) {  // what follows the welcome is the new connection's
            client.Handle(m);
        } else if (auto* f = std::get_if<msg::Features>(&m)) {
            client.nextRedirects_ = (f->bits & kFeatureRedirects) != 0;
        } else if (auto* w = std::get_if<msg::Welcome>(&m)) {
            client.FinishMove(*w);
            moved = client.transport_.get() == next;
        }
    }
}

void RoomClient::FinishMove(const msg::Welcome& welcome) {
    if (state_ != ClientState::Joining) return DropMove();  // the player gave up meanwhile
    // The old server hears a goodbye; the new one takes the lobby (when the player was in
    // it) and the join, which it answers as usual.
    transport_->Disconnect(server_, 0);
    transport_->Flush();
    retired_.push_back(std::move(transport_));
    transport_ = std::move(next_);
    server_ = nextPeer_;
    nextPeer_ = kNoPeer;
    ParseHostPort(nextAddress_, settings_.port, settings_.host, settings_.port);
    redirects_ = nextRedirects_;
    playersOnline_ = welcome.playersOnline;
    roomsOnline_ = welcome.rooms;
    closingSaid_ = false;
    if (lobbyBeforeJoin_) SendMessage(msg::JoinLobby{});
    if (lastIsCreate_) {
        msg::CreateRoom m = lastCreate_;
        m.followsRedirect = false;
        m.placed = true;
        SendMessage(m);
    } else {
        msg::JoinRoom m = lastJoin_;
        m.followsRedirect = false;
        SendMessage(m);
    }
    transport_->Flush();
}

void RoomClient::MoveFailed(bool serverFull) {
    DropMove();
    if (state_ != ClientState::Joining) return;
    if (lastIsCreate_) {
        // The chosen server is gone: this one makes the room after all.
        msg::CreateRoom m = lastCreate_;
        m.followsRedirect = false;
        m.placed = true;
        SendMessage(m);
        return;
    }
    state_ = lobbyBeforeJoin_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
    // A full server is said so: the room is there, the player may try again.
    const JoinError reason = serverFull ? JoinError::ServerFull : JoinError::NotFound;
    const std::string why =
        serverFull ? "server full" : "the room's server cannot be reached";
    Notify([&](RoomListener& l) { l.OnJoinRoomFailed(reason, why); });
}

void RoomClient::DropMove() {
    if (!next_) return;
    if (nextPeer_ != kNoPeer) next_->Drop(nextPeer_);
    nextPeer_ = kNoPeer;
    retired_.push_back(std::move(next_));
}

}  // namespace kemudi::net
