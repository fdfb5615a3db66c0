#include "game/customization/SendManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/customization/LiveryDecoder.h"
#include "game/customization/VehicleMod.h"
#include "net/views/NetworkView.h"

namespace kemudi {

KEMUDI_RPC(SendManager, RPC_SendMessage);
KEMUDI_RPC(SendManager, RPC_Livery_Default);

void SendManager::Awake() {
    vehicleMod = GetComponent<VehicleMod>();
    if (vehicleMod) {
        MeshBody = vehicleMod->MeshBody;
        MeshGlass = vehicleMod->MeshGlass;
        Bodykit_0 = vehicleMod->Bodykit_0;
        SideSkirt_0 = vehicleMod->SideSkirt_0;
        RearBodykit_0 = vehicleMod->RearBodykit_0;
        Livery = vehicleMod->Livery;
    }
    decoder = GetComponent<LiveryDecoder>();
    VehicleID = prefs::VehicleID.Get();
    networkView_ = GetComponent<net::NetworkView>();
    if (networkView_) {
        // The default livery, the built-in number and the image chunks of one vehicle keep
        // the order the owner sent them in, also for players who join later.
        for (const char* method : {"RPC_Livery_Default", "RPC_SetLiveryNumber"})
            networkView_->callsWithBytes.emplace_back(method);
        // Another player's copy shows the default livery until the owner's calls arrive.
        if (!networkView_->IsMine()) ShowOnAll(Livery);
    }
}

void SendManager::ShowOnAll(const std::shared_ptr<Texture>& texture) {
    for (Renderer* r :
         {MeshBody.Get(), MeshGlass.Get(), Bodykit_0.Get(), SideSkirt_0.Get(), RearBodykit_0.Get()})
        if (r)
            if (auto m = r->MaterialInstance()) m->mainTexture = texture;
}

void SendManager::SendToOthers(const net::Bytes& _byteData) {
    const std::string id = std::to_string(VehicleID);
    if (prefs::LiveryReady.Has(id)) return;  // the number went with the mods
    if (!networkView_ || !prefs::IsOnline()) return;
    if (prefs::Livery.Has(id)) {
        if (networkView_->RPC("RPC_SendMessage", net::RpcTarget::OthersBuffered, _byteData))
            Log::Info("Sent");
    } else {
        networkView_->RPC("RPC_Livery_Default", net::RpcTarget::OthersBuffered);
    }
}

void SendManager::RPC_SendMessage(const net::Bytes& _byteData) {
    if (decoder) decoder->Intake(_byteData);
}

void SendManager::RPC_Livery_Default() {
    if (decoder) decoder->Supersede();
    ShowOnAll(Livery);
}

}  // namespace kemudi
