#include "game/equipment/VehicleWiper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/BoxCollider.h"
#include "game/calls/EquipmentAction.h"
#include "game/parts/VehiclePart.h"
#include "game/settings/SoundManager.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

KEMUDI_RPC(VehicleWiper, RPC_Wiper);

void VehicleWiper::Awake() {
    networkView = GetComponent<net::NetworkView>();
    if (SuaraWiper) SuaraWiper->SetActive(false);
}

void VehicleWiper::TombolWiper() {
    SoundManager::playClick();
    EquipmentAction::Run(networkView.Get(), "RPC_Wiper", EquipmentAction::Form::All,
                         [this] { RPC_Wiper(); });
}

// Running is the shown sound object: its loop plays, and the arms' motion follows it.
void VehicleWiper::RPC_Wiper() {
    isRunning = !isRunning;
    if (SuaraWiper) SuaraWiper->SetActive(isRunning);
}

void VehicleWiper::Generate() {
    if (GameObject* wiper = FindVehiclePart(transform(), "Wiper")) {
        Wiper = wiper;
        BoxCollider* box = GetComponent<BoxCollider>();
        if (!box) box = GetComponentInChildren<BoxCollider>(true);
        if (box) {
            // The front face of the body's box, for a template at the origin facing +z.
            const float z = box->GetBounds().center.z + box->size.z * 0.5f;
            // A box centred at z 0.2 with size.z 6 gives 0.2 + 3 = 3.2; x and y are fixed at 0 and
            // 1.
            wiper->transform().SetPosition(Vec3(0.0f, 1.0f, z));
        } else {
            Log::Warning("VehicleWiper: no BoxCollider on " + gameObject().name +
                         ", the wiper pivot is left where it is");
        }
    }
    if (GameObject* go = FindVehiclePart(transform(), "wiper-kiri")) WiperKiri = go;
    if (GameObject* go = FindVehiclePart(transform(), "wiper-kanan")) WiperKanan = go;
    if (GameObject* go = FindVehiclePart(transform(), "wiper_Suara")) SuaraWiper = go;
}

void VehicleWiper::Describe(StateWriter& w) const {
    w.Field("SuaraWiper", SuaraWiper && SuaraWiper->ActiveSelf());
    w.Field("isRunning", isRunning);
}

}  // namespace kemudi
