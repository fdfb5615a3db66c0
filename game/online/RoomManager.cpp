#include "game/online/RoomManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/online/ChatManager.h"
#include "net/views/NetworkService.h"

namespace kemudi {

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void RoomManager::ShowCount() {
    const net::Room* room = Client().CurrentRoom();
    if (playerNumber) playerNumber->text = std::to_string(room ? room->PlayerCount() : 0);
}

void RoomManager::OnJoinedRoom() {
    net::RoomClient& client = Client();
    Show(LobbyPanel, false);
    Show(RoomPanel, true);
    ShowCount();
    // Names come from players: shown as typed, never read as markup.
    if (playerName) playerName->text = EscapeRichText(client.NickName());
    if (TitleRoom && client.CurrentRoom()) TitleRoom->text = EscapeRichText(client.CurrentRoom()->name);
    if (chatManager) chatManager->SendMsgConnection(client.NickName());
}

void RoomManager::OnJoinRoomFailed(net::JoinError, const std::string&) {
    Log::Info("gagal joint room");
    Client().JoinLobby();
}

void RoomManager::OnPlayerEnteredRoom(const net::Player&) { ShowCount(); }
void RoomManager::OnPlayerLeftRoom(const net::Player&) { ShowCount(); }

void RoomManager::OnLeftRoom() {
    Show(RoomPanel, false);
    Show(LobbyPanel, true);
    if (ChatText) ChatText->text = "Leave";
    Client().JoinLobby();
}

void RoomManager::TombolChat() {
    Show(chatPanel, true);
    Show(listPlayerPanel, false);
}

void RoomManager::TombolListPlayer() {
    Show(chatPanel, false);
    Show(listPlayerPanel, true);
}

void RoomManager::Describe(StateWriter& w) const {
    w.Field("TitleRoom", TitleRoom ? std::string_view(TitleRoom->text) : std::string_view());
    w.Field("playerNumber", playerNumber ? std::string_view(playerNumber->text) : std::string_view());
}

}  // namespace kemudi
