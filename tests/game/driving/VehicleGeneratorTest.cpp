// The authoring utilities for vehicle models.
#include "DrivingFixture.h"
#include "engine/render/Renderer.h"
#include "game/driving/VehicleGenerator.h"

namespace kemudi::test {
namespace {

using VehicleGeneratorTest = DrivingTest;

// Hangs the new object under parent and returns a reference, so calls can nest: Child(Child(root,
// "A"), "B") builds two levels in one expression.
GameObject& Child(GameObject& parent, const char* name) {
    return GameObject::Create(name, &parent.transform());
}

TEST_F(VehicleGeneratorTest, FindChildByNameIsDepthFirstBelowTheParent) {
    //  Model
    //    A            <- "A" found here first
    //      X
    //        Target   <- found before the direct child "Target" that comes later
    //    Target
    auto& model = GameObject::Create("Target");  // the parent itself is never a match
    auto& a = Child(model, "A");
    auto& x = Child(a, "X");
    auto& deep = Child(x, "Target");
    // A breadth-first search would return this object, one level down, instead of deep, three
    // levels down. Both bear the same name, so only comparing pointers tells which one was found.
    Child(model, "Target");
    EXPECT_EQ(VehicleGenerator::FindChildByName(model, "Target"), &deep);
    EXPECT_EQ(VehicleGenerator::FindChildByName(model, "A"), &a);
    EXPECT_EQ(VehicleGenerator::FindChildByName(model, "target"), nullptr);  // exact names
    // deep carries the searched name but has no children, so null shows that the start object is
    // left out at a leaf as well.
    EXPECT_EQ(VehicleGenerator::FindChildByName(deep, "Target"), nullptr);
}

TEST_F(VehicleGeneratorTest, CallipersMoveUpKeepingTheirPoseAndMissesAreWarned) {
    auto& model = GameObject::Create("Bus");
    auto& wheels = Child(model, "Wheels");
    // The offset makes local and world positions differ: the front left calliper at local (0.5,
    // 0.3, 0) lies at world (1.5, 0.3, 2). With Wheels at the origin, a move that kept the local
    // position instead of the world one would pass unnoticed.
    wheels.transform().SetPosition({1, 0, 2});
    auto& fl = Child(wheels, "CalliperFL");
    fl.transform().SetLocalPosition({0.5f, 0.3f, 0});
    // One level deeper than CalliperFL, so the search has to go below the direct children of
    // Wheels.
    auto& rr = Child(Child(wheels, "Rear"), "CalliperRR");
    // Must be read before the call, because changing the parent is what could shift it.
    const Vec3 flWorld = fl.transform().Position();
    LogCapture log;
    VehicleGenerator::ReparentCallipers(model);
    EXPECT_EQ(fl.transform().Parent(), &model.transform());
    EXPECT_EQ(rr.transform().Parent(), &model.transform());
    EXPECT_NEAR(glm::length(fl.transform().Position() - flWorld), 0.0f, 1e-5f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Calliper CalliperFL berhasil dipindahkan ke Bus"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Calliper CalliperFR tidak ditemukan dalam Bus."));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Calliper CalliperRL tidak ditemukan dalam Bus."));
    // Four callipers are looked for and two exist, so exactly FR and RL may warn; a third warning
    // would mean that a calliper present in the model was missed.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(VehicleGeneratorTest, ShadowsOffExceptBodyAndDashboardReceiveInactiveIncluded) {
    auto& root = GameObject::Create("Van");
    root.AddComponent<MeshRenderer>();
    auto& body = Child(root, "Body");
    body.AddComponent<MeshRenderer>();
    auto& hidden = Child(root, "Mods");
    // Dashboard and Glass hang below this inactive object, so a walk over active objects alone
    // would leave both unchanged.
    hidden.SetActive(false);
    auto& dash = Child(hidden, "Dashboard");
    dash.AddComponent<MeshRenderer>();
    auto& glass = Child(hidden, "Glass");
    glass.AddComponent<MeshRenderer>();
    Child(root, "Empty");  // no renderer: nothing to say
    LogCapture log;
    VehicleGenerator::UpdateShadowSettings(root);
    for (GameObject* go : {&root, &body, &dash, &glass}) {
        auto* r = go->GetComponent<MeshRenderer>();
        EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off) << go->name;
        EXPECT_EQ(r->receiveShadows, go == &body || go == &dash) << go->name;
    }
    EXPECT_TRUE(log.Contains("Body -> Receive Shadows: ON"));
    EXPECT_TRUE(log.Contains("Dashboard -> Receive Shadows: ON"));
    EXPECT_TRUE(log.Contains("Glass -> Cast Shadows: OFF, Receive Shadows: OFF"));
    // One line for each of the four renderers: Van, Body, Dashboard and Glass. Mods and Empty have
    // none and must add no line.
    EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(VehicleGeneratorTest, LayerGoesDownTheWholeTree) {
    auto& root = GameObject::Create("Van");
    // Two levels down, so setting just the root and its direct children would not be enough.
    auto& deep = Child(Child(root, "A"), "B");
    VehicleGenerator::ChangeLayerRecursive(root, 8);
    EXPECT_EQ(root.layer, 8);
    EXPECT_EQ(deep.layer, 8);
}

}  // namespace
}  // namespace kemudi::test
