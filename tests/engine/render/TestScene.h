#pragma once
// A lit, textured scene made in code for the renderer's tests and benchmark: a checkered
// ground, a row of boxes (one a lamp with "_EMISSION", one with a "_MudAmount" dirt
// layer), a spinning box, a sun with shadows and a main camera looking at them.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class Scene;
class Texture;
class Material;

struct TestSceneObjects {
    GameObject* root = nullptr;
    GameObject* camera = nullptr;
    GameObject* sun = nullptr;
    GameObject* ground = nullptr;
    GameObject* lamp = nullptr;   // the box whose material has "_EMISSION" switched by E
    GameObject* muddy = nullptr;  // the box whose "_MudAmount" M raises
    std::vector<GameObject*> boxes;
};

// Builds into `scene` (a scene builder's scene) or, when null, the active scene.
TestSceneObjects BuildTestScene(Scene* scene = nullptr);

// A size x size checkerboard of `cells` squares per side.
std::shared_ptr<Texture> MakeCheckerTexture(int size, const Color& a, const Color& b, int cells);

// Turns its object at a constant rate.
class Spinner : public Behaviour {
public:
    Vec3 degreesPerSecond{0.0f, 45.0f, 0.0f};

private:
    void Update() override;
};

}  // namespace kemudi
