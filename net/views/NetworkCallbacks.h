#pragma once
// A behaviour that hears the room service's events while it is enabled: derive from it
// and override the RoomListener handlers it needs (OnJoinedRoom, OnPlayerLeftRoom, ...).
#include "engine/core/Component.h"
#include "net/views/NetworkService.h"

namespace kemudi::net {

class NetworkCallbacks : public Behaviour, public RoomListener {
public:
    ~NetworkCallbacks() override { Unlisten(); }

protected:
    void OnEnable() override { NetworkService::Instance().Client().AddListener(this); }
    void OnDisable() override { Unlisten(); }

private:
    void Unlisten() {
        if (Runtime::Exists())
            if (auto* s = Runtime::Current().Find<NetworkService>())
                s->Client().RemoveListener(this);
    }
};

}  // namespace kemudi::net
