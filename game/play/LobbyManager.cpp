#include "game/play/LobbyManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/play/OnlineManager.h"
#include "game/play/RoomListEntry.h"

namespace kemudi {

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void LobbyManager::Awake() { Client().automaticallySyncScene = true; }

std::string LobbyManager::DisconnectText(net::CloseCause cause) {
    switch (cause) {
        case net::CloseCause::ConnectFailed: return "Tidak dapat terhubung ke server.";
        case net::CloseCause::Kicked: return "Kamu dikeluarkan dari room.";
        case net::CloseCause::ServerFull: return "Server penuh. Coba lagi nanti.";
        case net::CloseCause::VersionMismatch: return "Versi game tidak cocok dengan server.";
        case net::CloseCause::ServerShutdown: return "Server dimatikan.";
        case net::CloseCause::Timeout: return "Koneksi ke server terputus.";
        case net::CloseCause::None: return "Terputus dari server.";
        default: return "Terputus dari server (" + std::string(net::CloseCauseName(cause)) + ").";
    }
}

void LobbyManager::ShowReconnect(const std::string& why) {
    if (ReconnectText) ReconnectText->text = why;
    Show(ReconnectPanel, true);
    ClosePasswordDialog();
}

void LobbyManager::OnRoomListButtonClicked() {
    if (!Client().InLobby()) Client().JoinLobby();
}

void LobbyManager::OnBackButtonClicked() {
    if (Client().InLobby()) Client().LeaveLobby();
}

void LobbyManager::TombolJoinLobby() {
    Show(ReconnectPanel, false);
    // Joining the lobby follows once the connection is made (connected to master).
    if (Client().IsConnectedAndReady()) {
        if (!Client().InLobby()) Client().JoinLobby();
        return;
    }
    if (onlineManager) onlineManager->Connect();
}

void LobbyManager::ClearRows() {
    for (auto& [name, row] : roomListEntries)
        if (row) {
            row->SetActive(false);  // gone from this frame's picture too
            Destroy(row.Get());
        }
    roomListEntries.clear();
}

void LobbyManager::OnJoinedLobby() {
    cachedRoomList.clear();
    ClearRows();
}

void LobbyManager::OnLeftLobby() {
    cachedRoomList.clear();
    ClearRows();
}

void LobbyManager::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
    ClearRows();
    for (const net::RoomInfo& info : rooms) {
        if (info.playerCount == 0)
            cachedRoomList.erase(info.name);
        else
            cachedRoomList[info.name] = info;
    }
    BuildRows();
}

void LobbyManager::BuildRows() {
    Show(NoRoomText, cachedRoomList.empty());
    if (!RoomList || !roomRow) return;
    for (const auto& [name, info] : cachedRoomList) {
        RoomListEntry* row = roomRow(RoomList->transform());
        if (!row) continue;
        row->transform().SetLocalScale(Vec3(1.0f));
        row->lobby = this;
        row->Initialize(info.name, info.hasPassword, info.playerCount, info.maxPlayers);
        roomListEntries[name] = &row->gameObject();
    }
}

void LobbyManager::OpenPasswordDialog(RoomListEntry& row) {
    passwordRoom = row.roomName;
    passwordJoinPending = false;
    if (PasswordInput) PasswordInput->SetText("");
    Show(PasswordWrong, false);
    Show(PasswordPanel, true);
}

void LobbyManager::ButtonValidationClicked() {
    auto it = roomListEntries.find(passwordRoom);
    RoomListEntry* row = it != roomListEntries.end() && it->second
                             ? it->second->GetComponent<RoomListEntry>()
                             : nullptr;
    if (!row) {
        // The room left the list while the dialog was open.
        ClosePasswordDialog();
        return;
    }
    row->TombolValidasiJointRoomPassword();
}

void LobbyManager::ClosePasswordDialog() {
    passwordJoinPending = false;
    Show(PasswordPanel, false);
}

void LobbyManager::OnJoinedRoom() { ClosePasswordDialog(); }

void LobbyManager::OnJoinRoomFailed(net::JoinError error, const std::string&) {
    if (!passwordJoinPending) return;
    passwordJoinPending = false;
    // The server's own answer: the password it keeps is another.
    if (error == net::JoinError::WrongPassword)
        Show(PasswordWrong, true);
    else
        ClosePasswordDialog();
}

void LobbyManager::OnDisconnected(net::CloseCause cause) {
    Log::Info("Player disconnected");
    cachedRoomList.clear();
    ClearRows();
    ShowReconnect(DisconnectText(cause));
}

void LobbyManager::Describe(StateWriter& w) const {
    w.Field("rooms", static_cast<int>(cachedRoomList.size()));
    w.Field("rows", static_cast<int>(roomListEntries.size()));
    w.Field("passwordRoom", passwordRoom);
    w.Field("reconnect", ReconnectPanel && ReconnectPanel->ActiveSelf());
}

}  // namespace kemudi
