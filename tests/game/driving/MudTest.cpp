// Dirt on the body: rises in mud areas and keeps rising to fully dirty after a brief
// visit, then cleans slowly; always clean in the menu; each vehicle on its own.
#include "DrivingFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/driving/MudController.h"

namespace kemudi::test {
namespace {

class Mud : public DrivingTest {
protected:
    MudController& Vehicle(std::shared_ptr<Material> shared) {
        auto& go = GameObject::Create("Van");
        auto& body = GameObject::Create("Body", &go.transform());
        body.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(shared));
        return go.AddComponent<MudController>();
    }
    Collider& Area(const char* tag) {
        auto& go = GameObject::Create("MudArea");
        go.tag = tag;
        auto& box = go.AddComponent<BoxCollider>();
        box.isTrigger = true;
        return box;
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.1f + 0.5f); ++i) {
            runtime->Frame(0.1f);
            for (auto* m : watched) peak = std::max(peak, m->mudAmount);
        }
    }
    std::vector<MudController*> watched;
    float peak = 0.0f;
};

TEST_F(Mud, ABriefVisitEndsFullyDirtyThenCleansSlowly) {
    auto shared = std::make_shared<Material>();
    MudController& van = Vehicle(shared);
    MudController& other = Vehicle(shared);
    watched = {&van};
    runtime->Frame(0.1f);
    Collider& mud = Area("Mud");
    van.SendTriggerEnter(mud);
    Seconds(0.5f);
    van.SendTriggerExit(mud);
    Seconds(5.0f);
    // +0.1 and -0.02 a second together: about 0.08 a second.
    EXPECT_NEAR(van.mudAmount, 0.05f + 0.08f * 5.0f, 0.03f);
    Seconds(10.0f);
    EXPECT_GE(peak, 1.0f);
    EXPECT_LT(van.mudAmount, 1.0f);  // the rise ended; only cleaning goes on
    EXPECT_NEAR(van.vehicleMaterial->GetFloat("_MudAmount"), van.mudAmount, 1e-4f);
    EXPECT_EQ(other.mudAmount, 0.0f);  // the same model, its own dirt
    EXPECT_EQ(shared->GetFloat("_MudAmount"), 0.0f);
    Seconds(60.0f);
    EXPECT_LE(van.mudAmount, 0.0f);
    EXPECT_EQ(van.vehicleMaterial->GetFloat("_MudAmount"), 0.0f);

    van.SendTriggerEnter(Area("Untagged"));  // only mud counts
    Seconds(1.0f);
    EXPECT_LE(van.mudAmount, 0.0f);
}

TEST_F(Mud, InTheMenuTheBodyIsCleanAndNoRendererIsWarnedOnce) {
    SceneManager::Register("Menu", [](Scene&) {});
    SceneManager::Load("Menu");
    runtime->Frame(0.1f);
    auto shared = std::make_shared<Material>();
    MudController& van = Vehicle(shared);
    van.mudAmount = 0.7f;
    LogCapture log;
    auto& bare = GameObject::Create("Bare").AddComponent<MudController>();
    runtime->Frame(0.1f);
    EXPECT_EQ(van.mudAmount, 0.0f);
    EXPECT_FALSE(van.vehicleMaterial);  // the shared material, as the garage shows it
    EXPECT_EQ(van.vehicleRenderer->SharedMaterial(), shared);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MudController: Renderer tidak ditemukan!"));
    bare.SendTriggerEnter(Area("Mud"));  // no material: the level still rises
    runtime->Frame(0.1f);
    runtime->Frame(0.1f);
    EXPECT_GT(bare.mudAmount, 0.0f);
}

}  // namespace
}  // namespace kemudi::test
