/*
 * Builds a vehicle with customizable parts entirely in code, so the tests need no asset files.
 * RegisterModCar must run before "ModCar" is instantiated: it fills the resource and template
 * tables, and the factory it leaves behind assembles a new object tree for each vehicle. Vehicles
 * from one registration start with the same body and glass materials. Textures and meshes carry
 * distinct names, by which the tests tell what a part is showing.
 */
#pragma once
// A small vehicle for the customization tests: variant children under "Mods", the five
// livery renderers, four rims, a network view and the VehicleMod, plus two built-in
// liveries and three rim models in the resource folders.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/customization/LiveryDecoder.h"
#include "game/customization/LiveryEncoder.h"
#include "game/customization/SendManager.h"
#include "game/customization/VehicleMod.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {

inline std::shared_ptr<Texture> NamedTexture(const std::string& name, Color c) {
    auto t = std::make_shared<Texture>(4, 4, c);
    t->name = name;
    return t;
}

// The generated mesh name, for instance "RimsRL Mesh", lets a test tell an untouched rim from one
// that received a model such as "Rims 8".
inline MeshRenderer& MeshObject(GameObject& parent, const std::string& name,
                                std::shared_ptr<Material> m) {
    auto& go = GameObject::Create(name, &parent.transform());
    auto& filter = go.AddComponent<MeshFilter>();
    filter.sharedMesh = std::make_shared<Mesh>();
    filter.sharedMesh->name = name + " Mesh";
    auto& r = go.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(m));
    return r;
}

// Registers "ModCar" and the resources with the runtime.
inline void RegisterModCar(Runtime& rt, int rimModels = 25) {
    Resources::Add<Texture>("Livery/Livery 1", NamedTexture("Livery 1", {1, 0, 0, 1}));
    Resources::Add<Texture>("Livery/Livery 2", NamedTexture("Livery 2", {0, 1, 0, 1}));
    // Resource names count from 1 while stored and sent indices count from 0, so index 7 selects
    // "Rims 8". The default rims are "Rims 25", which is why 25 models are registered unless asked
    // otherwise.
    for (int i = 1; i <= rimModels; ++i)
        Templates::Register("Rims/Rims " + std::to_string(i), [i](GameObject& root) {
            auto& f = root.AddComponent<MeshFilter>();
            f.sharedMesh = std::make_shared<Mesh>();
            f.sharedMesh->name = "Rims " + std::to_string(i);
        });
    // Made outside the factory and captured by it, so a change to this material itself would show
    // on other vehicles too. A remote livery must therefore go onto a renderer's own copy.
    auto body = std::make_shared<Material>();
    body->name = "Body";
    body->mainTexture = NamedTexture("Default", {1, 1, 1, 1});
    body->mainTexture->SetImage(Bitmap(64, 64, {0.9f, 0.4f, 0.1f, 1}));
    auto glass = std::make_shared<Material>();
    glass->name = "Glass";
    // Glass and body begin with the same texture, so a livery that wrongly reached the glass would
    // be visible by name.
    glass->mainTexture = body->mainTexture;
    rt.templateFactories["ModCar"] = [body, glass](GameObject& root) {
        root.AddComponent<net::NetworkView>();
        auto& mods = GameObject::Create("Mods", &root.transform());
        // Variants 0 to 5 exist for each key, hidden at first. Variant 0 of the three body kit
        // parts is skipped because it is created below with a renderer, and a second child of the
        // same name would be ambiguous.
        for (auto key : VehicleMod::allModKeys)
            for (int n = 0; n < 6; ++n)
                if (!(key == "Bodykit" && n == 0) && !(key == "SideSkirt" && n == 0) &&
                    !(key == "RearBodykit" && n == 0))
                    GameObject::Create(std::string(key) + "_" + std::to_string(n),
                                       &mods.transform())
                        .SetActive(false);
        auto& mod = root.AddComponent<VehicleMod>();
        // This id ends the preference keys, so tests store for example "Livery1" or "ModelRims1".
        mod.VehicleID = 1;
        mod.materialBody = body;
        mod.materialGlass = glass;
        mod.Livery = body->mainTexture;
        mod.MeshBody = &MeshObject(root, "Body", body);
        mod.MeshGlass = &MeshObject(root, "Glass", glass);
        mod.Bodykit_0 = &MeshObject(mods, "Bodykit_0", body);
        mod.SideSkirt_0 = &MeshObject(mods, "SideSkirt_0", body);
        mod.RearBodykit_0 = &MeshObject(mods, "RearBodykit_0", body);
        auto rim = std::make_shared<Material>();
        rim->name = "Rim";
        // Pointers to the four references let one loop fill them in the order of the names.
        Ref<GameObject>* slots[4] = {&mod.RimsFL, &mod.RimsFR, &mod.RimsRL, &mod.RimsRR};
        const char* names[4] = {"RimsFL", "RimsFR", "RimsRL", "RimsRR"};
        for (int i = 0; i < 4; ++i) *slots[i] = &MeshObject(root, names[i], rim).gameObject();
        root.AddComponent<SendManager>();
        root.AddComponent<LiveryDecoder>();
        root.AddComponent<LiveryEncoder>();
    };
}

// A missing renderer, material or texture gives an empty string, so a test fails on the name and
// does not crash.
inline std::string MainTextureName(Renderer* r) {
    auto m = r ? r->SharedMaterial() : nullptr;
    return m && m->mainTexture ? m->mainTexture->name : "";
}

}  // namespace kemudi::test
