#pragma once
// One row of the in-room player list: the player's nickname and, for the room's master
// client, a button that asks the room service to close that player's connection.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace kemudi {

class GameObject;
class Text;

class PlayerListEntry : public Behaviour {
public:
    Ref<Text> playerNameText;
    Ref<GameObject> KickButton;
    std::string playerName;
    std::int32_t actor = 0;

    // shownName: the nickname as the room shows it (filtered); the kick finds the
    // player by the nickname itself.
    void Initialize(const std::string& nickname, const std::string& shownName,
                    std::int32_t actorNumber);
    // The kick button is offered to the master client, for everyone but itself.
    void ShowKick(bool canKick);
    void TombolKick();

    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
