#pragma once
// Gives a traffic car a random livery from the "LiveryBus" textures on its first frame.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Renderer;
class Texture;

class LiveryRandom : public Behaviour {
public:
    std::vector<std::shared_ptr<Texture>> textureList;
    Ref<Renderer> rendererComponent;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace kemudi
