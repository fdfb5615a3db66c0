#include "game/online/PlayerListEntry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "net/views/NetworkService.h"

namespace kemudi {

void PlayerListEntry::Initialize(const std::string& nickname, const std::string& shownName,
                                 std::int32_t actorNumber) {
    playerName = nickname;
    actor = actorNumber;
    if (playerNameText) playerNameText->text = EscapeRichText(shownName);
}

void PlayerListEntry::ShowKick(bool canKick) {
    if (KickButton) KickButton->SetActive(canKick);
}

void PlayerListEntry::TombolKick() {
    if (playerName.empty()) return;
    net::RoomClient& client = net::NetworkService::Instance().Client();
    // Nicknames are unique in a room (the server sees to it); the server carries the
    // kick out only for the master client.
    for (const net::Player* p : client.PlayerList()) {
        if (p->nickname != playerName) continue;
        Log::Info("Kick " + playerName);
        client.CloseConnection(*p);
        return;
    }
}

void PlayerListEntry::Describe(StateWriter& w) const {
    w.Field("playerName", playerName);
    w.Field("actor", actor);
    w.Field("kick", KickButton && KickButton->ActiveSelf());
}

}  // namespace kemudi
