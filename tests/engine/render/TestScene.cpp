/*
 * Builds a small scene in code out of engine objects, meshes, materials and lights. Each object is
 * created by one helper, which asks the given scene for it or, when the scene is null, creates it
 * directly. The root comes first because the other objects are parented to its transform;
 * components are then added to each. The box mesh and the crate material are shared between
 * several boxes. The caller gets plain pointers, which do not keep the objects alive.
 */
#include "TestScene.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi {

// Both counts are clamped first, size to 2..4096 and cells to 1..size, so the division below
// cannot be by zero and a square is at least one pixel wide.
std::shared_ptr<Texture> MakeCheckerTexture(int size, const Color& a, const Color& b, int cells) {
    size = std::clamp(size, 2, 4096);
    cells = std::clamp(cells, 1, size);
    Bitmap img(size, size);
    // Integer division turns a pixel into a cell index, and the parity of the two indices picks
    // the colour. With size 256 and 8 cells, pixel (40, 0) gives 40 * 8 / 256 = 1 plus 0, an odd
    // sum, so it takes b.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.SetPixel(x, y, ((x * cells / size + y * cells / size) % 2) ? b : a);
    auto t = Texture::FromImage(std::move(img));
    t->name = "Checker";
    return t;
}

namespace {
GameObject& Make(Scene* scene, const std::string& name, Transform* parent) {
    return scene ? scene->CreateObject(name, parent) : GameObject::Create(name, parent);
}

GameObject& MakeBox(Scene* scene, const std::string& name, Transform* parent,
                    const std::shared_ptr<Mesh>& mesh, std::shared_ptr<Material> mat,
                    const Vec3& pos, const Vec3& scale) {
    auto& go = Make(scene, name, parent);
    go.transform().SetLocalPosition(pos);
    go.transform().SetLocalScale(scale);
    go.AddComponent<MeshFilter>().sharedMesh = mesh;
    go.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(mat));
    return go;
}
}  // namespace

TestSceneObjects BuildTestScene(Scene* scene) {
    TestSceneObjects o;
    o.root = &Make(scene, "TestScene", nullptr);
    Transform* root = &o.root->transform();

    auto groundMat = std::make_shared<Material>("Standard");
    groundMat->name = "Ground";
    groundMat->mainTexture =
        MakeCheckerTexture(256, {0.42f, 0.55f, 0.35f, 1}, {0.36f, 0.47f, 0.3f, 1}, 8);
    groundMat->mainTextureScale = {10, 10};
    o.ground = &Make(scene, "Ground", root);
    o.ground->AddComponent<MeshFilter>().sharedMesh = Mesh::CreatePlane(80, 80);
    o.ground->AddComponent<MeshRenderer>().SetSharedMaterial(groundMat);

    auto box = Mesh::CreateBox();
    auto crate = std::make_shared<Material>("Standard");
    crate->name = "Crate";
    crate->mainTexture = MakeCheckerTexture(64, {0.85f, 0.62f, 0.35f, 1}, {0.6f, 0.4f, 0.2f, 1}, 4);
    for (int i = 0; i < 5; ++i) {
        // Centres run x = -6, -3, 0, 3, 6. Height 0.75 is half the 1.5 scale, so a unit box
        // centred on its origin rests on y = 0.
        auto& b = MakeBox(scene, "Box_" + std::to_string(i), root, box, crate,
                          {-6.0f + 3.0f * i, 0.75f, 2.0f}, Vec3(1.5f));
        o.boxes.push_back(&b);
    }
    auto& spinning = MakeBox(scene, "Spinner", root, box, crate, {0, 2.6f, 2.0f}, Vec3(1.0f));
    spinning.AddComponent<Spinner>();
    o.boxes.push_back(&spinning);

    auto lampMat = std::make_shared<Material>("Standard");
    lampMat->name = "Lamp";
    lampMat->color = {0.9f, 0.8f, 0.3f, 1};
    lampMat->SetColor("_EmissionColor", {1.0f, 0.85f, 0.4f, 1});
    lampMat->EnableKeyword("_EMISSION");
    o.lamp = &MakeBox(scene, "Lamp", root, box, lampMat, {-3.0f, 0.5f, -3.0f}, Vec3(1.0f));

    auto mudMat = std::make_shared<Material>("Standard");
    mudMat->name = "Body";
    mudMat->color = {0.2f, 0.45f, 0.9f, 1};
    mudMat->SetFloat("_MudAmount", 0.5f);
    mudMat->SetFloat("_Smoothness", 0.6f);
    o.muddy = &MakeBox(scene, "Muddy", root, box, mudMat, {3.0f, 0.75f, -3.0f}, {3.0f, 1.5f, 1.5f});

    auto ballMat = std::make_shared<Material>("Standard");
    ballMat->color = {0.85f, 0.2f, 0.2f, 1};
    ballMat->SetFloat("_Smoothness", 0.8f);
    auto& ball = Make(scene, "Ball", root);
    ball.transform().SetLocalPosition({0, 1, -5});
    ball.AddComponent<MeshFilter>().sharedMesh = Mesh::CreateSphere(1.0f, 24, 16);
    ball.AddComponent<MeshRenderer>().SetSharedMaterial(ballMat);

    o.sun = &Make(scene, "Sun", root);
    o.sun->transform().SetLocalEulerAngles({45, -60, 0});
    o.sun->AddComponent<Light>();

    o.camera = &Make(scene, "Main Camera", root);
    o.camera->tag = "MainCamera";
    o.camera->AddComponent<Camera>();
    const Vec3 target(0.0f, 1.0f, 0.0f);
    // Rotation keeps length, so the camera sits 14 units from the target whatever the angles. The
    // position must be set before LookAt, which aims from where the camera stands.
    o.camera->transform().SetPosition(
        target + Quaternion::Rotate(Quaternion::Euler(20.0f, 30.0f, 0.0f), Vec3(0, 0, -14.0f)));
    o.camera->transform().LookAt(target);
    return o;
}

// Scaling by the frame's time keeps the speed independent of the frame rate: 45 degrees per second
// over a 0.02 s frame turns 0.9 degrees.
void Spinner::Update() { transform().Rotate(degreesPerSecond * Time::DeltaTime()); }

}  // namespace kemudi
