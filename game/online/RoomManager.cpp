/*
 * Turns the room client's callbacks into what the in-room screen shows. Joining rebuilds the rows
 * from the client's player list; later arrivals and departures add or remove single rows, keyed by
 * actor number. Kick buttons are worked out again for the whole list on joining, on an arrival and
 * on a change of master client. Leaving or disconnecting clears the rows, but of the two only
 * leaving reopens the lobby panel.
 */
#include "game/online/RoomManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/online/Censor.h"
#include "game/online/ChatManager.h"
#include "game/online/PlayerListEntry.h"
#include "net/views/NetworkService.h"

namespace kemudi {

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void RoomManager::Awake() {
    if (!censor) censor = GetComponent<Censor>();
}

std::string RoomManager::Filtered(const std::string& text) const {
    return censor ? censor->CensorText(text) : text;
}

void RoomManager::ShowCount() {
    const net::Room* room = Client().CurrentRoom();
    // Outside a room the count reads 0.
    if (playerNumber) playerNumber->text = std::to_string(room ? room->PlayerCount() : 0);
}

void RoomManager::AddRow(const net::Player& player) {
    // An actor that already has a row is skipped, so a repeated arrival makes no second one.
    if (!InsideRoomPanel || !playerRow || playerListEntries.count(player.actor)) return;
    PlayerListEntry* row = playerRow(InsideRoomPanel->transform());
    if (!row) return;
    row->transform().SetLocalScale(Vec3(1.0f));
    row->Initialize(player.nickname, Filtered(player.nickname), player.actor);
    playerListEntries[player.actor] = &row->gameObject();
}

void RoomManager::RemoveRow(std::int32_t actor) {
    auto it = playerListEntries.find(actor);
    if (it == playerListEntries.end()) return;
    if (it->second) Destroy(it->second.Get());
    playerListEntries.erase(it);
}

void RoomManager::ClearRows() {
    for (auto& [actor, row] : playerListEntries)
        if (row) {
            // Hidden at once, so the old row is off the screen whenever Destroy takes effect.
            row->SetActive(false);
            Destroy(row.Get());
        }
    playerListEntries.clear();
}

void RoomManager::ShowKickButtons() {
    net::RoomClient& client = Client();
    const net::Player* me = client.LocalPlayer();
    // Example: a master client with actor 1 and rows 1, 2 and 3 gets buttons on 2 and 3; any other
    // client gets none. With no local player known, the master's own row is not excluded.
    for (auto& [actor, row] : playerListEntries)
        if (row)
            if (auto* entry = row->GetComponent<PlayerListEntry>())
                entry->ShowKick(client.IsMasterClient() && (!me || me->actor != actor));
}

void RoomManager::OnJoinedRoom() {
    net::RoomClient& client = Client();
    Show(LobbyPanel, false);
    Show(RoomPanel, true);
    ShowCount();
    // Names come from players: filtered, and shown as typed, never read as markup.
    if (playerName) playerName->text = EscapeRichText(Filtered(client.NickName()));
    // Rows left from an earlier room must go first: AddRow skips an actor number it already holds,
    // so a stale row would keep the old player's name.
    ClearRows();
    for (const net::Player* p : client.PlayerList()) AddRow(*p);
    ShowKickButtons();
    if (TitleRoom && client.CurrentRoom())
        TitleRoom->text = EscapeRichText(Filtered(client.CurrentRoom()->name));
    if (chatManager) chatManager->SendMsgConnection(client.NickName());
}

void RoomManager::OnJoinRoomFailed(net::JoinError, const std::string&) {
    Log::Info("gagal joint room");
    // A refused join can leave the client still in the lobby; only otherwise is it entered again.
    if (!Client().InLobby()) Client().JoinLobby();
}

void RoomManager::OnPlayerEnteredRoom(const net::Player& player) {
    AddRow(player);
    // AddRow does not set the kick button, so the new row needs this pass.
    ShowKickButtons();
    ShowCount();
}

void RoomManager::OnPlayerLeftRoom(const net::Player& player) {
    RemoveRow(player.actor);
    ShowCount();
}

void RoomManager::OnMasterClientSwitched(const net::Player&) { ShowKickButtons(); }

void RoomManager::OnLeftRoom() {
    Show(RoomPanel, false);
    Show(LobbyPanel, true);
    ClearRows();
    if (ChatText) ChatText->text = "Leave";
    Client().JoinLobby();
}

void RoomManager::OnDisconnected(net::CloseCause) {
    // The reconnect panel takes over the screen.
    Show(RoomPanel, false);
    Show(LobbyPanel, false);
    ClearRows();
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
    w.Field("playerNumber",
            playerNumber ? std::string_view(playerNumber->text) : std::string_view());
    w.Field("rows", static_cast<int>(playerListEntries.size()));
}

}  // namespace kemudi
