/*
 * Works on a model's transform tree in place: recursive walks set layers and shadow flags or look
 * up an object by name, and the calliper step uses that lookup to lift parts up to the model.
 * Names must match exactly, including case.
 */
#include "game/driving/VehicleGenerator.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace kemudi {

void VehicleGenerator::ChangeLayerRecursive(GameObject& obj, int layer) {
    obj.layer = layer;
    for (Transform* child : obj.transform().Children())
        ChangeLayerRecursive(child->gameObject(), layer);
}

GameObject* VehicleGenerator::FindChildByName(GameObject& parent, std::string_view childName) {
    for (Transform* child : parent.transform().Children()) {
        if (child->gameObject().name == childName) return &child->gameObject();
        // A deep match under an earlier child wins over a later direct child of the same name.
        if (GameObject* found = FindChildByName(child->gameObject(), childName)) return found;
    }
    return nullptr;
}

void VehicleGenerator::ReparentCallipers(GameObject& newPlayerModel) {
    for (const char* name : {"CalliperFL", "CalliperFR", "CalliperRL", "CalliperRR"}) {
        // Only the first object of each name is moved; further ones stay where they are.
        GameObject* calliper = FindChildByName(newPlayerModel, name);
        if (!calliper) {
            Log::Warning(std::string("Calliper ") + name + " tidak ditemukan dalam " +
                         newPlayerModel.name + ".");
            // A missing calliper doesn't stop the others from being moved.
            continue;
        }
        // The search has already returned, so no child list is changed while it is being walked.
        calliper->transform().SetParent(&newPlayerModel.transform(), true);
        Log::Info(std::string("Calliper ") + name + " berhasil dipindahkan ke " +
                  newPlayerModel.name);
    }
}

void VehicleGenerator::UpdateShadowSettings(GameObject& rootObject) {
    // An object without a mesh renderer is left alone, but its children are still visited.
    if (auto* renderer = rootObject.GetComponent<MeshRenderer>()) {
        // Each object is judged by its own name, so a differently named child of "Body" receives
        // no shadows.
        const bool receives = rootObject.name == "Body" || rootObject.name == "Dashboard";
        renderer->shadowCastingMode = ShadowCastingMode::Off;
        renderer->receiveShadows = receives;
        Log::Info(rootObject.name + (receives ? " -> Receive Shadows: ON"
                                              : " -> Cast Shadows: OFF, Receive Shadows: OFF"));
    }
    for (Transform* child : rootObject.transform().Children())
        UpdateShadowSettings(child->gameObject());
}

}  // namespace kemudi
