/*
 * Looks up the car's renderer on waking, then on the first frame loads the livery textures and
 * puts one at random on that renderer's material instance.
 */
#include "game/traffic/LiveryRandom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi {

void LiveryRandom::Awake() { rendererComponent = GetComponent<Renderer>(); }

void LiveryRandom::Start() {
    textureList = Resources::LoadAll<Texture>("LiveryBus");
    if (textureList.empty()) {
        Log::Error("No textures found in the list.");
        return;
    }
    // The empty check above has to come first, since an empty list has no valid index to draw.
    auto texture = textureList[Random::Range(0, static_cast<int>(textureList.size()))];
    if (Renderer* r = rendererComponent.Get())
        if (auto material = r->MaterialInstance()) material->mainTexture = std::move(texture);
}

void LiveryRandom::Describe(StateWriter& w) const {
    std::string name;
    // The name stays empty when the renderer, its material or the texture is missing.
    if (const Renderer* r = rendererComponent.Get())
        if (auto m = r->SharedMaterial(); m && m->mainTexture) name = m->mainTexture->name;
    w.Field("texture", name);
}

}  // namespace kemudi
