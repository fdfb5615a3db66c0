#pragma once
// The falling rain: rings of streaked curtains round the camera, one mesh, scrolled
// down by the day cycle. Built hidden; the day cycle shows it while it rains.
#include <memory>

namespace kemudi {
class GameObject;
class Material;
class Scene;
class Texture;
}  // namespace kemudi

namespace kemudi::content {

struct RainObjects {
    GameObject* drops = nullptr;
    std::shared_ptr<Material> material;  // its texture offset is scrolled
};

RainObjects BuildRain(Scene& scene);

}  // namespace kemudi::content
