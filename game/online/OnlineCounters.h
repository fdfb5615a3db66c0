#pragma once
// The lobby's small labels: how many players are online ("07"), how many rooms the
// list shows (the rows under the counter's own object), and the connection's state.
#include <string>

#include "engine/core/Component.h"
#include "net/client/RoomClient.h"

namespace kemudi {

class Text;

// Refreshes `text` every `period` seconds while the client is in the lobby, at once
// on entering it.
class LobbyCounter : public Behaviour {
public:
    Ref<Text> text;
    float period = 2.0f;

protected:
    void Update() override;
    virtual std::string Value() const = 0;

private:
    bool inLobby_ = false;
    float wait_ = 0.0f;
};

class NumberPlayerOnline : public LobbyCounter {
public:
    NumberPlayerOnline() { period = 2.0f; }

protected:
    void Start() override;
    std::string Value() const override;
};

// Sits on the list container and counts its rows.
class RoomNumber : public LobbyCounter {
public:
    RoomNumber() { period = 3.0f; }

protected:
    std::string Value() const override;
};

class ConnectionStatus : public Behaviour {
public:
    Ref<Text> text;
    static std::string StateLabel(net::ClientState s);

protected:
    void Update() override;
};

}  // namespace kemudi
