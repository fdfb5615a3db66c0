#pragma once
// A lit, textured scene made in code, for `./dev play` and screenshots until the game's
// scenes exist: a checkered ground, a row of boxes (one a lamp with "_EMISSION", one
// with a "_MudAmount" dirt layer), a sun with shadows and a main camera. Keys: arrows or
// A/D orbit the camera, W/S move it in and out, E switches the lamp, M adds dirt, B
// toggles batching.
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

// The test scene's keyboard controls (on the camera).
class TestSceneControls : public Behaviour {
public:
    Vec3 target{0.0f, 1.0f, 0.0f};
    float yaw = 30.0f, pitch = 20.0f, distance = 14.0f;
    std::shared_ptr<Material> lampMaterial, mudMaterial;

private:
    void Start() override;
    void Update() override;
    void Place();
};

}  // namespace kemudi
