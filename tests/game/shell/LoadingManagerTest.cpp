/*
 * Follows the loading manager through startup, scene changes and returns to the menu, stepping
 * time by hand. StartMenu builds the menu with its manager, Frames(9) outlasts the eight second
 * startup fill, and SceneLoading calls then ask that same manager for Play or Menu. The manager
 * outlives the scenes, so one test also checks that the copies built by later menu loads do not
 * stay. The last two tests cover loading with no manager and some small menu components.
 */
#include <cmath>

#include "engine/core/Prefs.h"
#include "game/shell/GameMenuController.h"
#include "game/shell/OnGameobjectDisabled.h"
#include "game/shell/TogglePanel.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

namespace {
// LoadingManagers among the roots of the active and the persistent scene.
int Managers() {
    // Both scenes are searched because the manager outlives scene changes; a second one left by a
    // rebuilt menu would make the count 2.
    int n = 0;
    for (Scene* s : {SceneManager::ActiveScene(), &SceneManager::PersistentScene()})
        for (GameObject* go : s->RootObjects())
            if (go->GetComponent<LoadingManager>()) ++n;
    return n;
}
}  // namespace

TEST(LoadingLabels, EachStepStartsWhereTheFillSaysSo) {
    // Both sides of each boundary are listed: 33 and 34, 67 and 68, 97 and 98. At 0 there is no
    // label at all.
    const struct {
        int p;
        const char* label;
    } cases[] = {{0, nullptr},           {1, "Loading..."},    {33, "Loading..."},
                 {34, "Preparing..."},   {67, "Preparing..."}, {68, "Please wait..."},
                 {97, "Please wait..."}, {98, "Complete"},     {100, "Complete"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        const char* got = LoadingManager::StepLabel(c.p);
        if (!c.label)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.label);
    }
}

TEST_F(ShellFixture, StartupFillsForEightSecondsOffersTheAppOpenAdAndRemovesThePanel) {
    LogCapture log;
    StartMenu();
    LoadingManager& lm = Lm();
    EXPECT_TRUE(lm.AdsObject->ActiveSelf());
    EXPECT_TRUE(lm.LoadingPanel->ActiveSelf());
    // StartMenu has already run one frame, worth 1/60 or about 0.017 of a 1 s fade, hence the
    // tolerance of 0.02.
    EXPECT_NEAR(lm.screenFade->color.a, 1.0f, 0.02f);

    Frames(4.0f);
    EXPECT_NEAR(lm.circle->fillAmount, 0.5f, 0.01f);
    EXPECT_EQ(lm.loadingInfo->text, "Preparing...");
    EXPECT_NEAR(lm.screenFade->color.a, 0.0f, 0.02f);  // the 1 s fade-out ran alongside

    // Just short of 8 s the fill is at 99 percent: the label reads Complete from 98 on, but the
    // panel stays and the closing log line is still to come.
    Frames(3.95f);
    EXPECT_TRUE(lm.LoadingPanel->ActiveSelf());
    EXPECT_EQ(lm.loadingInfo->text, "Complete");
    EXPECT_FALSE(log.Contains("Komplit"));
    Frames(0.1f);
    EXPECT_FALSE(lm.LoadingPanel->ActiveSelf());
    EXPECT_EQ(lm.circle->fillAmount, 1.0f);
    EXPECT_EQ(lm.percent->text, "100%");
    EXPECT_TRUE(log.Contains("Komplit"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Showing app open ad."));
    EXPECT_FALSE(log.Contains("Komplit 2"));
    Frames(0.5f);
    EXPECT_TRUE(log.Contains("Komplit 2"));
}

TEST_F(ShellFixture, CoarseFramesStillEndOnAFullCircleReadingComplete) {
    StartMenu();
    // Steps of 0.5 s move the fill by 1/16 each. The comparison is exact, so the fill has to
    // finish on 1 and not just near it.
    rt.Frames(20, 0.5f);
    EXPECT_EQ(Lm().circle->fillAmount, 1.0f);
    EXPECT_EQ(Lm().loadingInfo->text, "Complete");
}

TEST_F(ShellFixture, AdFreeNeverWakesTheAdvertisingAndOnlyFadesOut) {
    // Set before StartMenu, since the menu builder copies it into the manager.
    setupAds = true;
    LogCapture log;
    StartMenu();
    EXPECT_FALSE(Lm().AdsObject->ActiveSelf());
    EXPECT_FALSE(Lm().LoadingPanel->ActiveSelf());
    Frames(1.1f);
    EXPECT_LE(Lm().screenFade->color.a, 0.0f);
    SceneLoading::LoadPlay();
    Frames(5.0f);
    SceneLoading::LoadMenu();
    Frames(2.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_FALSE(log.Contains("ad is not ready"));
    EXPECT_FALSE(Lm().AdsObject->ActiveSelf());
}

TEST_F(ShellFixture, AFastPlayLoadStillShowsThePanelForAboutThreeSecondsRisingLinearly) {
    StartMenu();
    // Gets the startup over, so that the panel seen next belongs to the scene load.
    Frames(9.0f);
    LoadingManager& lm = Lm();
    SceneLoading::LoadPlay();
    EXPECT_TRUE(lm.prossesLoading);
    EXPECT_TRUE(lm.LoadingPanel->ActiveSelf());
    Frames(0.5f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Play");
    EXPECT_EQ(lm.ActualLoadPercentage, 100.0f);
    // The shown progress is the real one times a factor rising at 0.3 per second.
    EXPECT_NEAR(lm.CurrentLerpPercentage, 15.0f, 0.6f);
    Frames(1.0f);
    // 1.5 s at 0.3 a second is 45 percent of the real 100.
    EXPECT_NEAR(lm.CurrentLerpPercentage, 45.0f, 0.6f);
    EXPECT_EQ(lm.loadingInfo->text, "");
    // After 3.2 s the factor is 0.96 and the panel stays; 3.4 s is past the 3.33 s it takes to
    // reach 1.
    Frames(1.7f);
    EXPECT_TRUE(lm.LoadingPanel->ActiveSelf());
    Frames(0.2f);
    EXPECT_FALSE(lm.prossesLoading);
    EXPECT_FALSE(lm.LoadingPanel->ActiveSelf());
    // Percent and circle go back to zero with the panel, so the next load starts empty.
    EXPECT_EQ(lm.percent->text, "0%");
    EXPECT_EQ(lm.circle->fillAmount, 0.0f);
    EXPECT_GT(lm.screenFade->color.a, 0.8f);  // the fade-out has just begun
}

TEST_F(ShellFixture, EveryReturnToTheMenuKeepsOneManagerShowsNoPanelAndOffersTheInterstitial) {
    LogCapture log;
    StartMenu();
    Frames(9.0f);
    LoadingManager* first = &Lm();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        SceneLoading::LoadPlay();
        Frames(4.0f);
        SceneLoading::LoadMenu();
        const auto& lines = log.Lines();
        // The log gathers over both rounds, so the count must equal the round. LoadMenu itself
        // logs the offer, before another frame runs.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](auto& l) { return l.text == "Showing interstitial ad."; }),
                  round);  // one offer per return
        rt.Frame(kDt);
        rt.Frame(kDt);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
        EXPECT_FALSE(first->LoadingPanel->ActiveSelf());
        Frames(1.5f);
        EXPECT_EQ(LoadingManager::Instance.Get(), first);
        EXPECT_EQ(Managers(), 1);
        EXPECT_LE(first->screenFade->color.a, 0.0f);
    }
    // One build at the start and one per return, each adding a manager of its own, yet a single
    // manager remained after each round.
    EXPECT_EQ(menuBuilds, 3);
    EXPECT_FALSE(log.Contains("Loading..."));
}

TEST_F(ShellFixture, ASecondPressWhileTheSceneLoadsIsIgnored) {
    StartMenu();
    Frames(9.0f);
    int plays = 0;
    playExtra = [&](Scene&) { ++plays; };
    SceneLoading::LoadPlay();
    rt.Frame(kDt);
    // Both requests are dropped, not queued: 4 s later Play has been built once and is still the
    // active scene.
    SceneLoading::LoadPlay();  // a double tap
    SceneLoading::LoadMenu();
    Frames(4.0f);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Play");
    SceneLoading::LoadMenu();  // once the load is done, the next request is served
    Frames(0.5f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
}

TEST_F(ShellFixture, SceneLoadingWithoutAManagerLoadsDirectly) {
    RegisterScenes();
    // Play builds no manager, so starting there leaves SceneLoading without one.
    SceneManager::Load("Play");
    rt.Frame(kDt);
    SceneLoading::LoadMenu();
    rt.Frames(3, kDt);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
}

TEST_F(ShellFixture, SmallMenuHelpers) {
    // The reset button forgets exactly the display and sound keys.
    for (const char* k : {"Qualitylevel", "antiAliasSlider", "RenderScale", "AntiAliaslevel",
                          "muted", "mainVolume", "fxVolume", "VehicleID"})
        Prefs::SetInt(k, 1);
    auto& menu = GameObject::Create("Menu");
    menu.AddComponent<GameMenuController>().DeleteSavedSettings();
    for (const char* k : {"Qualitylevel", "antiAliasSlider", "RenderScale", "AntiAliaslevel",
                          "muted", "mainVolume"})
        EXPECT_FALSE(Prefs::HasKey(k)) << k;
    EXPECT_TRUE(Prefs::HasKey("fxVolume"));
    EXPECT_TRUE(Prefs::HasKey("VehicleID"));

    // A drop-down under a hidden parent opens by its own flag.
    auto& parent = GameObject::Create("Parent");
    auto& drop = GameObject::Create("Drop", &parent.transform());
    // ActiveSelf reads drop's own flag, so it can turn true while the switched-off parent still
    // keeps the panel out of sight.
    drop.SetActive(false);
    parent.SetActive(false);
    auto& toggle = menu.AddComponent<TogglePanel>();
    toggle.dropDownPanelObj = &drop;
    toggle.Button_ToggleDropDownPanel();
    EXPECT_TRUE(drop.ActiveSelf());
    toggle.Button_ToggleDropDownPanel();
    EXPECT_FALSE(drop.ActiveSelf());

    // The disabled action runs on every switch-off, and an empty list is fine.
    int runs = 0;
    auto& watched = GameObject::Create("Watched");
    watched.AddComponent<OnGameobjectDisabled>().OnDisabledEvent = [&] { ++runs; };
    GameObject::Create("Quiet").AddComponent<OnGameobjectDisabled>();
    rt.Frame(kDt);
    watched.SetActive(false);
    watched.SetActive(true);
    watched.SetActive(false);
    GameObject::Find("Quiet")->SetActive(false);
    EXPECT_EQ(runs, 2);
}
