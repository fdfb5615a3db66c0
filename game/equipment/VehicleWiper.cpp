#include "game/equipment/VehicleWiper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/BoxCollider.h"

namespace kemudi {

namespace {
// Depth-first below root, inactive objects included.
GameObject* FindBelow(Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (child->gameObject().name == name) return &child->gameObject();
        if (GameObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}
// The vehicle's own object of that name first, so that with several vehicles in the
// scene each takes its own wiper.
GameObject* FindNamed(Transform& root, std::string_view name) {
    if (GameObject* go = FindBelow(root, name)) return go;
    return GameObject::Find(name);
}
}  // namespace

void VehicleWiper::Awake() {
    if (SuaraWiper) SuaraWiper->SetActive(false);
}

void VehicleWiper::Generate() {
    if (GameObject* wiper = FindNamed(transform(), "Wiper")) {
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
    if (GameObject* go = FindNamed(transform(), "wiper-kiri")) WiperKiri = go;
    if (GameObject* go = FindNamed(transform(), "wiper-kanan")) WiperKanan = go;
    if (GameObject* go = FindNamed(transform(), "wiper_Suara")) SuaraWiper = go;
}

void VehicleWiper::Describe(StateWriter& w) const {
    w.Field("SuaraWiper", SuaraWiper && SuaraWiper->ActiveSelf());
}

}  // namespace kemudi
