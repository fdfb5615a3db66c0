// The garage as the menu builds it: the buttons on the shown vehicle open that part's mod
// panel, the Body tab's key list leaves it open and puts the buttons away, and the menu
// camera turns to the character on the character screen and back to the vehicle at home.
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/customization/CameraMenu.h"
#include "game/customization/ModButton.h"
#include "game/shell/MenuManager.h"

using namespace kemudi;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Calls the button directly, without a pointer position, so this does not test whether it can be
// reached on screen. A missing object ends only this helper; the test itself goes on.
void Press(std::string_view name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_TRUE(go) << name;
    go->GetComponent<Button>()->Press();
}

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// True only if the object exists and neither it nor a parent is switched off.
bool Shown(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    return go && go->ActiveInHierarchy();
}

}  // namespace

// Walks through the menu in one run, so each step starts from the screen the step before it left
// open.
TEST(GarageContent, ButtonsOnTheVehicleOpenItsPartsAndTheCameraFollowsTheScreen) {
    Runtime rt;
    Log::SetConsole(false);
    content::RegisterGameContent();
    SceneManager::Load("Menu");
    rt.Frames(3, kDt);
    auto* menu = GameObject::Find("MenuManager")->GetComponent<MenuManager>();
    menu->SelectCar();
    Press("TombolCustomize");
    rt.Frames(2, kDt);
    ASSERT_TRUE(menu->ModButton && menu->ModButton->ActiveSelf());
    const auto buttons = menu->ModButton->GetComponentsInChildren<ModButton>();
    EXPECT_EQ(buttons.size(), 15u);
    const Vec3 car = menu->SpawnPoint->transform().Position();
    // A straight distance from the spawn point: a button offset by (2, 3, 6) is 7 away and passes.
    for (const ModButton* b : buttons)
        EXPECT_LT(glm::length(b->transform().Position() - car), 9.0f) << b->modName;

    // Looked up below its part's node, because the last name, ModButton, does not tell which part
    // it belongs to.
    Transform* skirt = menu->ModButton->transform().Find("SideSkirt/Canvas/ModButton");
    ASSERT_TRUE(skirt);
    skirt->gameObject().GetComponent<Button>()->Press();
    rt.Frame(kDt);
    EXPECT_TRUE(Shown("CanvasMenu/garagePanel/Customize/ModPanels/Panel_SideSkirt"));
    EXPECT_FALSE(Shown("CanvasMenu/garagePanel/Customize/ModPanels/Panel_Spoiler"));
    auto* tryLabel = GameObject::Find(
        "CanvasMenu/garagePanel/Customize/ModPanels/Panel_SideSkirt/Variant_1/TryVariant/Text");
    ASSERT_TRUE(tryLabel);
    // Variant names count from 0 and labels from 1, so Variant_1 reads 2.
    EXPECT_EQ(tryLabel->GetComponent<Text>()->text, "SIDESKIRT 2");

    Press("TombolBody");
    // No frame runs after the press, so the tab must have switched within the press itself.
    EXPECT_TRUE(Shown("CanvasMenu/garagePanel/Customize"));
    EXPECT_FALSE(menu->ModButton->ActiveSelf());

    auto* cam = GameObject::Find("MainCamera")->GetComponent<CameraMenu>();
    menu->TombolHome();
    menu->TombolCharacter();
    // 240 frames at 1/60 s give the camera four seconds to settle; the distance must then be
    // within 0.01 of its goal.
    rt.Frames(240, kDt);
    ASSERT_TRUE(cam->target);
    EXPECT_EQ(cam->target->name, "SpawnPointCharacter");
    EXPECT_NEAR(cam->lerpDistance, 3.5f, 0.01f);
    menu->TombolHome();
    rt.Frames(240, kDt);
    // Back home the target must be the very spawn point object, not just one of the same name.
    EXPECT_EQ(cam->target.Get(), menu->SpawnPoint.Get());
    EXPECT_NEAR(cam->lerpDistance, 15.0f, 0.01f);
}

// From the garage camera, on every vehicle, every part button is whole on screen, clear of
// the others and of the garage's tabs and panels, however the parts crowd together.
TEST(GarageContent, PartButtonsLieApartOnScreenOnEveryVehicle) {
    Runtime rt;
    Log::SetConsole(false);
    content::RegisterGameContent();
    SceneManager::Load("Menu");
    rt.Frames(3, kDt);
    auto* menu = GameObject::Find("MenuManager")->GetComponent<MenuManager>();
    const Camera* cam = Camera::Main();
    ASSERT_TRUE(cam);
    const float w = static_cast<float>(cam->PixelWidth()), h = static_cast<float>(cam->PixelHeight());
    ASSERT_GT(menu->vehicles.size(), 1u);
    for (std::size_t id = 0; id < menu->vehicles.size(); ++id) {
        SCOPED_TRACE(menu->vehicles[id]);
        if (id > 0) {
            menu->TombolHome();
            menu->NextCar();
        }
        menu->SelectCar();
        Press("TombolCustomize");
        rt.Frames(120, kDt);  // the camera settles
        std::vector<std::pair<std::string, UiRect>> buttons, panels;
        for (const ModButton* b : menu->ModButton->GetComponentsInChildren<ModButton>())
            buttons.emplace_back(b->modName, b->GetComponent<RectTransform>()->ScreenBounds());
        EXPECT_GE(buttons.size(), 8u);
        for (Transform* child : GameObject::Find("CanvasMenu/garagePanel")->transform().Children())
            if (child->gameObject().ActiveSelf())
                if (auto* rt2 = child->gameObject().GetComponent<RectTransform>())
                    if (rt2->ScreenBounds().width < 0.7f * w)
                        panels.emplace_back(child->gameObject().name, rt2->ScreenBounds());
        EXPECT_TRUE(std::any_of(panels.begin(), panels.end(),
                                [](auto& p) { return p.first == "Customize"; }));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const auto& [name, r] = buttons[i];
            EXPECT_GT(r.width, 60.0f) << name;  // as large wherever the part is
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h)
                << name;
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(r, buttons[j].second)) << name << " and " << buttons[j].first;
            for (const auto& [panel, p] : panels)
                EXPECT_FALSE(Overlap(r, p)) << name << " under " << panel;
        }
    }
}

// Each built-in livery button shows that livery: its own loaded texture, not a copy.
TEST(GarageContent, LiveryButtonsShowTheirLivery) {
    Runtime rt;
    Log::SetConsole(false);
    content::RegisterGameContent();
    SceneManager::Load("Menu");
    rt.Frames(3, kDt);
    GameObject::Find("MenuManager")->GetComponent<MenuManager>()->SelectCar();  // the Livery tab
    rt.Frames(2, kDt);
    const auto liveries = Resources::LoadAll<Texture>("Livery/");
    ASSERT_GE(liveries.size(), 8u);
    for (int i = 1; i <= 8; ++i) {
        GameObject* button = GameObject::Find("Livery (" + std::to_string(i) + ")");
        ASSERT_TRUE(button) << i;
        Transform* thumb = button->transform().Find("Thumbnail");
        ASSERT_TRUE(thumb) << i;
        EXPECT_EQ(thumb->gameObject().GetComponent<RawImage>()->texture, liveries[i - 1]) << i;
    }
}

// Each rim button shows a picture of its own rim model, made once and shared; no two rim
// models look alike there.
TEST(GarageContent, RimButtonsShowTheirRim) {
    Runtime rt;
    Log::SetConsole(false);
    content::RegisterGameContent();
    SceneManager::Load("Menu");
    rt.Frames(3, kDt);
    GameObject::Find("MenuManager")->GetComponent<MenuManager>()->SelectCar();
    Press("TombolCustomize");
    Press("TombolRims");
    rt.Frames(2, kDt);
    std::vector<std::vector<std::uint8_t>> seen;
    for (int i = 1; i <= 25; ++i) {
        GameObject* button = GameObject::Find("Rims (" + std::to_string(i) + ")");
        ASSERT_TRUE(button && button->ActiveInHierarchy()) << i;
        Transform* thumb = button->transform().Find("Thumbnail");
        ASSERT_TRUE(thumb && thumb->gameObject().ActiveSelf()) << i;
        const auto& texture = thumb->gameObject().GetComponent<RawImage>()->texture;
        ASSERT_TRUE(texture) << i;
        EXPECT_EQ(texture, Resources::Load<Texture>("Rims/Rims " + std::to_string(i))) << i;
        const Bitmap& picture = texture->GetImage();
        ASSERT_FALSE(picture.Empty()) << i;
        for (std::size_t j = 0; j < seen.size(); ++j)
            EXPECT_NE(picture.pixels, seen[j]) << "rims " << i << " and " << j + 1;
        seen.push_back(picture.pixels);
    }
}
