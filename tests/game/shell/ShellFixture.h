/*
 * Base for the shell tests. A test first sets setupAds, menuExtra or playExtra as needed, then
 * StartMenu registers both scenes, loads Menu and runs one frame. The scene builders read those
 * fields at each load, so later changes count from the next load on. Lm gives the current
 * LoadingManager, while Frames and Key move time on.
 */
#pragma once
// A headless runtime with a small "Menu" and "Play" scene pair and a LoadingManager
// built as the content builds it, stepped by hand.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AppOpen.h"
#include "game/ads/Interstitial.h"
#include "game/shell/LoadingManager.h"
#include "tests/game/equipment/TestInput.h"

namespace kemudi::test {

constexpr float kDt = 1.0f / 60.0f;

struct ShellFixture : ::testing::Test {
    ShellFixture() { Log::SetConsole(false); }
    // Declared before input, which is taken from it during construction.
    Runtime rt;
    TestInput& input = rt.Get<TestInput>();
    bool setupAds = false;
    std::function<void(Scene&)> menuExtra, playExtra;
    int menuBuilds = 0;

    // The menu scene carries a LoadingManager, as the real one does.
    void RegisterScenes() {
        SceneManager::Register("Menu", [this](Scene& s) {
            ++menuBuilds;
            auto& go = s.CreateObject("LoadingManager");
            auto& lm = go.AddComponent<LoadingManager>();
            lm.setupAds = setupAds;
            auto& ads = GameObject::Create("AdsObject", &go.transform());
            ads.AddComponent<AppOpen>();
            ads.AddComponent<Interstitial>();
            // Starts switched off; the manager turns it on unless the game is ad-free.
            ads.SetActive(false);
            lm.AdsObject = &ads;
            auto& panel = GameObject::Create("LoadingPanel", &go.transform());
            panel.SetActive(false);
            lm.LoadingPanel = &panel;
            lm.circle = &panel.AddComponent<Image>();
            lm.circle->fillAmount = 0.0f;
            lm.percent = &GameObject::Create("percent", &panel.transform()).AddComponent<Text>();
            lm.loadingInfo =
                &GameObject::Create("loadingInfo", &panel.transform()).AddComponent<Text>();
            lm.screenFade =
                &GameObject::Create("screenFade", &go.transform()).AddComponent<Image>();
            // Runs last, so the manager and its parts are already in place.
            if (menuExtra) menuExtra(s);
        });
        SceneManager::Register("Play", [this](Scene& s) {
            s.CreateObject("PlayRoot");
            if (playExtra) playExtra(s);
        });
    }
    void StartMenu() {
        RegisterScenes();
        SceneManager::Load("Menu");
        rt.Frame(kDt);
    }
    // Needs a loaded menu, since Instance has to exist.
    LoadingManager& Lm() { return *LoadingManager::Instance; }
    // Rounds to the nearest frame: 3.95 s is 237 frames, and plain truncation could lose one to
    // float error.
    void Frames(float seconds) { rt.Frames(int(seconds / kDt + 0.5f), kDt); }
    // Down and up go into separate frames, so a call takes two frames and the same key can be
    // pressed again at once.
    void Key(const char* key) {
        input.Next([key](InputState& in) { in.KeyDown(key); });
        rt.Frame(kDt);
        input.Next([key](InputState& in) { in.KeyUp(key); });
        rt.Frame(kDt);
    }
};

}  // namespace kemudi::test
