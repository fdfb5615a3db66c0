#include "game/play/RoomListEntry.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/play/LobbyManager.h"
#include "net/views/NetworkService.h"

namespace kemudi {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void RoomListEntry::Initialize(const std::string& name, bool hasPassword, std::uint8_t current,
                               std::uint8_t maximum) {
    roomName = name;
    isProtected = hasPassword;
    // Room names come from players: shown as typed.
    if (RoomNameText) RoomNameText->text = EscapeRichText(name);
    if (current >= kFull || (maximum > 0 && current >= maximum)) {
        Show(JoinRoomButton, false);
        Show(JoinRoomPasswordButton, false);
        Show(LockIcon, hasPassword);
        if (RoomPlayersText) RoomPlayersText->text = "full";
        return;
    }
    if (RoomPlayersText)
        RoomPlayersText->text = std::to_string(current) + " / " + std::to_string(maximum);
    Show(JoinRoomButton, !hasPassword);
    Show(JoinRoomPasswordButton, hasPassword);
    Show(LockIcon, hasPassword);
}

// Joined straight from the lobby: a refused join leaves the player in it, the list
// still coming.
void RoomListEntry::TombolJointRoom() {
    net::NetworkService::Instance().Client().JoinRoom(roomName);
}

void RoomListEntry::TombolJointRoomPassword() {
    if (lobby) lobby->OpenPasswordDialog(*this);
}

void RoomListEntry::TombolValidasiJointRoomPassword() {
    if (!lobby) return;
    const std::string typed =
        lobby->PasswordInput ? lobby->PasswordInput->GetText() : std::string();
    // The room server checks the password itself; one that is not six characters long
    // cannot be right and is not even tried.
    if (Utf8::Length(typed) != kPasswordLength) {
        Show(lobby->PasswordWrong, true);
        return;
    }
    Show(lobby->PasswordWrong, false);
    if (net::NetworkService::Instance().Client().JoinRoom(roomName, typed))
        lobby->passwordJoinPending = true;
}

void RoomListEntry::Describe(StateWriter& w) const {
    w.Field("roomName", roomName);
    w.Field("isProtected", isProtected);
    w.Field("players",
            RoomPlayersText ? std::string_view(RoomPlayersText->text) : std::string_view());
}

}  // namespace kemudi
