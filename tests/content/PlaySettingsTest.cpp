// The drive carries the same settings dialogs as the menu: stored settings apply when it
// loads, a change applies at once, and only the save button stores it.
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"

using namespace kemudi;

namespace {
constexpr float kDt = 1.0f / 60.0f;

struct PlaySettings : ::testing::Test {
    // As a member it is constructed before the constructor body registers content and destroyed
    // after the destructor body has cleared the resources.
    Runtime rt;
    PlaySettings() {
        Log::SetConsole(false);
        // The option outlives the fixture, so the destructor turns traffic on again for tests that
        // run later in the same process.
        content::PlayOptions().traffic = false;
        content::RegisterGameContent();
    }
    ~PlaySettings() override {
        content::PlayOptions().traffic = true;
        Resources::Clear();
    }
    // Runs one frame after the click, so the checks that follow see its effect.
    void Click(const char* name) {
        ASSERT_TRUE(UiClick(name)) << name;
        rt.Frame(kDt);
    }
    // A missing object and one hidden by itself or by a parent both count as not shown.
    bool Shown(const char* name) {
        GameObject* go = GameObject::Find(name);
        return go && go->ActiveInHierarchy();
    }
    // The settings menu's own box, which a dialog opened from it must not show through.
    bool MenuBoxShown() {
        GameObject* menu = GameObject::Find("gameMenuPanel");
        Transform* box = menu ? menu->transform().Find("Box") : nullptr;
        return box && box->gameObject().ActiveInHierarchy();
    }
    float MainDb() {
        // A start value that no check expects, so a mixer that fills in nothing cannot pass by
        // chance.
        float db = 1234;
        AudioService::CurrentMixer()->GetFloat("mainVolume", db);
        return db;
    }
};
}  // namespace

TEST_F(PlaySettings, TheDrivesSettingsLoadApplyAndStoreOnlyOnSave) {
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("Qualitylevel", 1);
    Prefs::SetInt("muted", 0);
    // Stored before the scene loads, since the load is what must apply it. The mixer works in
    // decibels: 20 * log10(0.1) = -20, and full volume, 1.0, gives 0.
    Prefs::SetFloat("mainVolume", 0.1f);
    SceneManager::Load("Play");
    rt.Frame(kDt);
    EXPECT_EQ(Graphics::Quality().Level(), 1);  // applied on load, no dialog opened
    EXPECT_NEAR(MainDb(), -20.0f, 1e-3f);

    EXPECT_FALSE(Shown("gameMenuPanel"));
    Click("TombolPengaturan");
    EXPECT_TRUE(Shown("gameMenuPanel"));
    EXPECT_TRUE(MenuBoxShown());
    Click("TombolSetting");
    EXPECT_TRUE(Shown("settingPanel"));
    EXPECT_FALSE(MenuBoxShown());
    Click("QualityPlus");
    EXPECT_EQ(Graphics::Quality().Level(), 2);
    // The graphics already run at level 2 while the store still holds 1; only the save click below
    // brings the two together.
    EXPECT_EQ(Prefs::GetInt("Qualitylevel"), 1);
    Click("UI_SaveSettings");
    EXPECT_EQ(Prefs::GetInt("Qualitylevel"), 2);
    Click("ClosesettingPanel");
    EXPECT_FALSE(Shown("settingPanel"));
    EXPECT_TRUE(Shown("gameMenuPanel"));  // back where it was opened from
    EXPECT_TRUE(MenuBoxShown());

    Click("TombolSound");
    GameObject* slider = GameObject::Find("mainVolumeSlider");
    ASSERT_TRUE(slider);
    slider->GetComponent<Slider>()->SetValue(1.0f);
    rt.Frame(kDt);
    EXPECT_NEAR(MainDb(), 0.0f, 1e-3f);
    // The mixer has followed the slider to 0 dB, but the stored value is still the one set before
    // loading.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("mainVolume"), 0.1f);
    Click("UI_SaveSettingsAudio");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("mainVolume"), 1.0f);
    // Saving does not close the dialog, so the menu's box stays hidden until the close button is
    // clicked.
    EXPECT_FALSE(MenuBoxShown());
    Click("ClosesoundPanel");
    EXPECT_TRUE(MenuBoxShown());
    Click("TombolLanjut");
    EXPECT_FALSE(Shown("gameMenuPanel"));
}
