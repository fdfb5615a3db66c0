#pragma once
// The lobby's room list, rebuilt from the room service's list updates (a room keeps
// its last information until it empties, so one that closed itself at 16 players shows
// as full), the shared password dialog of the protected rooms, and the panel that
// offers a new connection when the connection fails or ends.
#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "net/views/NetworkCallbacks.h"

namespace kemudi {

class InputField;
class OnlineManager;
class RoomListEntry;
class Text;

class LobbyManager : public net::NetworkCallbacks {
public:
    Ref<GameObject> ReconnectPanel;
    Ref<Text> ReconnectText;     // why the connection ended
    Ref<GameObject> RoomList;    // container of the rows
    Ref<GameObject> NoRoomText;  // shown while no room is listed
    // Makes one row under the container (the room-row template).
    std::function<RoomListEntry*(Transform& parent)> roomRow;
    Ref<GameObject> PasswordPanel;
    Ref<InputField> PasswordInput;
    Ref<GameObject> ButtonValidation, PasswordWrong;
    Ref<OnlineManager> onlineManager;  // connects again for the reconnect button

    std::map<std::string, net::RoomInfo> cachedRoomList;
    std::map<std::string, Ref<GameObject>> roomListEntries;
    // The room whose row opened the password dialog, and whether its join is under way.
    std::string passwordRoom;
    bool passwordJoinPending = false;

    void OnRoomListButtonClicked();
    void OnBackButtonClicked();
    void TombolJoinLobby();  // reconnect
    // The password dialog, for one row.
    void OpenPasswordDialog(RoomListEntry& row);
    void ButtonValidationClicked();
    void ClosePasswordDialog();
    // The connection failed or ended: say why and offer a new one.
    void ShowReconnect(const std::string& why);

    // What a player reads for each way a connection ends.
    static std::string DisconnectText(net::CloseCause cause);

    void OnJoinedLobby() override;
    void OnLeftLobby() override;
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(net::JoinError error, const std::string& text) override;
    void OnDisconnected(net::CloseCause cause) override;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    void ClearRows();
    void BuildRows();
};

}  // namespace kemudi
