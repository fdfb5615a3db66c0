#pragma once
// Decides what each livery chunk of the owner becomes for the other players: nothing
// (a built-in livery goes by its number), the chunk itself, or "use the default livery";
// and, on the other players' copies, receives both calls.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/protocol/Value.h"

namespace kemudi {

class LiveryDecoder;
class Renderer;
class Texture;
class VehicleMod;
namespace net {
class NetworkView;
}

class SendManager : public Behaviour {
public:
    Ref<VehicleMod> vehicleMod;
    Ref<Renderer> MeshBody, MeshGlass, Bodykit_0, SideSkirt_0, RearBodykit_0;
    std::shared_ptr<Texture> Livery;
    Ref<LiveryDecoder> decoder;
    int VehicleID = 0;

    void SendToOthers(const net::Bytes& _byteData);
    void RPC_SendMessage(const net::Bytes& _byteData);
    void RPC_Livery_Default();

protected:
    void Awake() override;

private:
    void ShowOnAll(const std::shared_ptr<Texture>& texture);
    Ref<net::NetworkView> networkView_;
};

}  // namespace kemudi
