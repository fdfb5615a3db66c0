#include "game/online/OnlineCounters.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "net/views/NetworkService.h"

namespace kemudi {

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }
}  // namespace

void LobbyCounter::Update() {
    const bool inLobby = Client().InLobby();
    if (!inLobby) {
        inLobby_ = false;
        return;
    }
    if (!inLobby_) wait_ = 0.0f;  // the first refresh in the lobby is at once
    inLobby_ = true;
    wait_ -= Time::DeltaTime();
    if (wait_ > 0.0f) return;
    wait_ = period;
    if (text) text->text = Value();
}

void NumberPlayerOnline::Start() {
    if (text) text->text = Value();
}

std::string NumberPlayerOnline::Value() const {
    char buf[16];
    // At least two digits: 7 becomes "07", 123 stays "123".
    std::snprintf(buf, sizeof buf, "%02d", Client().CountOfPlayers());
    return buf;
}

// LobbyManager replaces rows within one frame, so with 5 old and 4 new rows the children number 9
// but the count is 4.
std::string RoomNumber::Value() const {
    int rows = 0;
    for (const Transform* child : transform().Children())
        if (!child->gameObject().DestroyRequested())
            ++rows;  // rows of an older list go at the frame's end
    return std::to_string(rows);
}

// The connection's state as the player reads it.
std::string ConnectionStatus::StateLabel(net::ClientState s) {
    using S = net::ClientState;
    switch (s) {
        case S::Disconnected: return "Tidak terhubung";
        case S::Connecting:
        case S::Authenticating: return "Menghubungkan...";
        case S::ConnectedToMaster:
        case S::JoiningLobby: return "Masuk lobi...";
        case S::JoinedLobby: return "Di lobi";
        case S::Joining: return "Masuk room...";
        case S::Joined: return "Di room";
        case S::Leaving: return "Keluar room...";
        case S::Disconnecting: return "Memutus...";
    }
    return "";
}

void ConnectionStatus::Update() {
    if (text) text->text = StateLabel(Client().State());
}

}  // namespace kemudi
