#pragma once
// The in-room panel: the room's title, the player count and the own nickname, the
// chat/player-list tabs, the arrival announcement on joining, and the way back to the
// lobby after leaving or a refused join.
#include <string>

#include "engine/core/GameObject.h"
#include "net/views/NetworkCallbacks.h"

namespace kemudi {

class ChatManager;
class Text;

class RoomManager : public net::NetworkCallbacks {
public:
    Ref<GameObject> RoomPanel, LobbyPanel;
    Ref<Text> TitleRoom;
    Ref<GameObject> InsideRoomPanel;  // container of the player rows
    Ref<Text> playerNumber, playerName;
    Ref<ChatManager> chatManager;
    Ref<Text> ChatText;
    Ref<GameObject> chatPanel, listPlayerPanel;

    void TombolChat();
    void TombolListPlayer();

    void OnJoinedRoom() override;
    void OnJoinRoomFailed(net::JoinError error, const std::string& text) override;
    void OnPlayerEnteredRoom(const net::Player& player) override;
    void OnPlayerLeftRoom(const net::Player& player) override;
    void OnLeftRoom() override;

    void Describe(StateWriter& w) const override;

private:
    void ShowCount();
};

}  // namespace kemudi
