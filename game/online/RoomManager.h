#pragma once
// The in-room panel: the room's title, the player count and the own nickname, the
// player rows (with the master client's kick buttons), the chat/player-list tabs, the
// arrival announcement on joining, and the way back to the lobby after leaving or a
// refused join.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "net/views/NetworkCallbacks.h"

namespace kemudi {

class Censor;
class ChatManager;
class PlayerListEntry;
class Text;

class RoomManager : public net::NetworkCallbacks {
public:
    Ref<Censor> censor;  // of the same object
    Ref<GameObject> RoomPanel, LobbyPanel;
    Ref<Text> TitleRoom;
    Ref<GameObject> InsideRoomPanel;  // container of the player rows
    Ref<Text> playerNumber, playerName;
    // Makes one player row under the container (the player-row template).
    std::function<PlayerListEntry*(Transform& parent)> playerRow;
    std::map<std::int32_t, Ref<GameObject>> playerListEntries;  // by actor number
    Ref<ChatManager> chatManager;
    Ref<Text> ChatText;
    Ref<GameObject> chatPanel, listPlayerPanel;

    void TombolChat();
    void TombolListPlayer();

    void OnJoinedRoom() override;
    void OnJoinRoomFailed(net::JoinError error, const std::string& text) override;
    void OnPlayerEnteredRoom(const net::Player& player) override;
    void OnPlayerLeftRoom(const net::Player& player) override;
    void OnMasterClientSwitched(const net::Player& master) override;
    void OnLeftRoom() override;
    void OnDisconnected(net::CloseCause cause) override;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    std::string Filtered(const std::string& text) const;
    void ShowCount();
    void AddRow(const net::Player& player);
    void RemoveRow(std::int32_t actor);
    void ClearRows();
    void ShowKickButtons();
};

}  // namespace kemudi
