/*
 * Picks a texture from a loaded folder by elapsed game time and puts it on the renderer's
 * material, while routines reload the folder or recolour the material. Start takes the material
 * first, then either loads once or leaves loading to Reload. Update and the routines meet only in
 * material and loadedTextures, and the code that writes to the material tests it first.
 */
#include "game/equipment/FrameAnimatedLamp.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi {

FrameAnimatedLamp::FrameAnimatedLamp(const Setting& setting)
    : Timer(setting.timer), setting_(setting) {}

void FrameAnimatedLamp::Start() {
    if (auto* renderer = GetComponent<Renderer>())
        material =
            setting_.sharedMaterial ? renderer->SharedMaterial() : renderer->MaterialInstance();
    // With a reload interval the load is left to Reload, which loads before it waits.
    if (setting_.reloadEvery <= 0) Load();
    StartRoutines();
}

// Hiding the object stopped its routines; showing it again starts them anew.
void FrameAnimatedLamp::OnEnable() {
    // Start launches the routines itself; without this test the first showing could launch them
    // twice.
    if (HasStarted()) StartRoutines();
}

void FrameAnimatedLamp::StartRoutines() {
    if (setting_.reloadEvery > 0) StartRoutine(Reload());
    if (setting_.colour == Colour::Random) StartRoutine(RandomColour());
    if (setting_.colour == Colour::RedBlue) StartRoutine(RedAndBlue());
}

void FrameAnimatedLamp::Load() { loadedTextures = Resources::LoadAll<Texture>(setting_.folder); }

void FrameAnimatedLamp::Update() {
    if (loadedTextures.empty()) {
        // Nothing to animate: the lamp keeps the material it has.
        if (!warnedEmpty_) {
            warnedEmpty_ = true;
            Log::Warning(TypeName() + " on " + gameObject().name + ": no frames in \"" +
                         std::string(setting_.folder) + "\"; the lamp keeps its look");
        }
        return;
    }
    const auto n = static_cast<long long>(loadedTextures.size());
    // Whole frames since game time zero: at 10 frames per second, 2.57 s gives floor(25.7) = 25.
    const long long index = static_cast<long long>(std::floor(double(Time::Elapsed()) * Timer));
    // The second modulo keeps the index within 0 to n - 1 even when a negative Timer makes it
    // negative. With n = 4, index 25 gives 1, and index -1 gives -1 + 4 = 3.
    const auto& frame = loadedTextures[static_cast<size_t>(((index % n) + n) % n)];
    if (material && frame) material->mainTexture = frame;
}

void FrameAnimatedLamp::OnDisable() {
    // Rewinds to frame 0 where the setting asks for it, so the material is not left in mid-cycle.
    if (setting_.firstFrameWhenHidden && material && !loadedTextures.empty() && loadedTextures[0])
        material->mainTexture = loadedTextures[0];
}

Routine FrameAnimatedLamp::Reload() {
    for (;;) {
        Load();
        co_await Seconds{setting_.reloadEvery};
    }
}

Routine FrameAnimatedLamp::RandomColour() {
    for (;;) {
        if (material) material->color = Color{Random::Value(), Random::Value(), Random::Value(), 1};
        co_await Seconds{0.2f};
    }
}

// Red for 0.2 s, then blue for 0.2 s. The material is tested again after each wait because the
// field is public and may change while the routine sleeps.
Routine FrameAnimatedLamp::RedAndBlue() {
    for (;;) {
        if (material) material->color = Color{1, 0, 0, 1};
        co_await Seconds{0.2f};
        if (material) material->color = Color{0, 0, 1, 1};
        co_await Seconds{0.2f};
    }
}

void FrameAnimatedLamp::Describe(StateWriter& w) const {
    w.Field("loadedTextures", static_cast<int>(loadedTextures.size()));
    w.Field("Timer", Timer);
    w.Field("frame", material && material->mainTexture
                         ? std::string_view(material->mainTexture->name)
                         : std::string_view());
}

}  // namespace kemudi
