#include "game/equipment/VehicleWiper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/BoxCollider.h"
#include "game/parts/VehiclePart.h"

namespace kemudi {

void VehicleWiper::Awake() {
    if (SuaraWiper) SuaraWiper->SetActive(false);
}

void VehicleWiper::Generate() {
    if (GameObject* wiper = FindVehiclePart(transform(), "Wiper")) {
        Wiper = wiper;
        BoxCollider* box = GetComponent<BoxCollider>();
        if (!box) box = GetComponentInChildren<BoxCollider>(true);
        if (box) {
            // The front face of the body's box, for a template at the origin facing +z.
            const float z = box->GetBounds().center.z + box->size.z * 0.5f;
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
}

}  // namespace kemudi
