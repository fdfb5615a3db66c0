#pragma once
// One row of the lobby's room list: the room's name, its players ("3 / 16", or "full"),
// and either the plain join button or, for a protected room, the lock and the button
// that opens the shared password dialog.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace kemudi {

class LobbyManager;
class Text;
class GameObject;

class RoomListEntry : public Behaviour {
public:
    static constexpr int kFull = 16;
    static constexpr int kPasswordLength = 6;

    Ref<Text> RoomNameText, RoomPlayersText;
    Ref<GameObject> JoinRoomButton, JoinRoomPasswordButton, LockIcon;
    std::string roomName;
    bool isProtected = false;
    Ref<LobbyManager> lobby;  // owns the shared password dialog

    void Initialize(const std::string& name, bool hasPassword, std::uint8_t current,
                    std::uint8_t maximum);

    void TombolJointRoom();
    void TombolJointRoomPassword();
    // The dialog's validation button, for the row that opened it.
    void TombolValidasiJointRoomPassword();

    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
