#include "engine/core/Prefs.h"
#include "engine/core/Templates.h"
#include "engine/ui/Text.h"
#include "game/shell/GameMenuController.h"
#include "game/shell/MenuManager.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

namespace {

struct Menu : ShellFixture {
    Menu() {
        // The flag is static and would carry over from an earlier test; cleared, the first menu
        // load counts as a first launch.
        MenuManager::isInitialized = false;
        // The fixture is built anew for each test, so a name may already be registered.
        for (const char* name : {"V0", "V1", "V2"})
            if (!Templates::Exists(name)) Templates::Register(name, [](GameObject&) {});
        // Runs at each menu load, so menuAdFree has to be set before StartMenu to take effect.
        menuExtra = [this](Scene& s) {
            auto& mm = s.CreateObject("MenuManager").AddComponent<MenuManager>();
            mm.setupAds = menuAdFree;
            mm.vehicles = {"V0", "V1", "V2"};
            auto button = [&](const char* name) { return &s.CreateObject(name); };
            mm.PrefButton = button("PrefButton");
            mm.NextButton = button("NextButton");
            mm.SelectButton = button("SelectButton");
            mm.BuyButton = button("BuyButton");
            mm.homePanel = button("homePanel");
            mm.garagePanel = button("garagePanel");
            mm.garagePanel->SetActive(false);
            mm.CarNumber = &s.CreateObject("CarNumber").AddComponent<Text>();
        };
    }
    bool menuAdFree = false;
    // Looked up on each call, because a return to the menu replaces the manager and a kept
    // reference would point at the old one.
    MenuManager& M() { return *GameObject::Find("MenuManager")->GetComponent<MenuManager>(); }
    // Which of Pref, Next, Select, Buy show.
    std::string Buttons() {
        auto& m = M();
        std::string s;
        for (auto* b : {&m.PrefButton, &m.NextButton, &m.SelectButton, &m.BuyButton})
            s += (*b)->ActiveSelf() ? '1' : '0';
        return s;
    }
};

}  // namespace

TEST_F(Menu, FirstLaunchShowsTheFirstVehicleOwnedAndPagingHidesTheEndButtons) {
    Prefs::SetInt("VehicleID", 2);  // a choice from the last run is reset on start
    StartMenu();
    EXPECT_EQ(Prefs::GetInt("VehicleID"), 0);
    EXPECT_EQ(Prefs::GetInt("Vehicle0"), 3);
    EXPECT_EQ(M().Player->name, "V0(Clone)");
    EXPECT_EQ(Buttons(), "0110");

    const struct {
        void (MenuManager::*step)();
        int id;
        const char* buttons;
    } steps[] = {{&MenuManager::NextCar, 1, "1101"}, {&MenuManager::NextCar, 2, "1001"},
                 {&MenuManager::NextCar, 2, "1001"},  // past the end: nothing
                 {&MenuManager::PrevCar, 1, "1101"}, {&MenuManager::PrevCar, 0, "0110"},
                 {&MenuManager::PrevCar, 0, "0110"}};
    for (const auto& s : steps) {
        (M().*s.step)();
        rt.Frame(kDt);
        EXPECT_EQ(M().VehicleID, s.id);
        EXPECT_EQ(M().CarNumber->text, std::to_string(s.id + 1) + " dari 3");
        EXPECT_EQ(M().Player->name, "V" + std::to_string(s.id) + "(Clone)");
        EXPECT_EQ(Buttons(), s.buttons) << s.id;
    }
    EXPECT_EQ(Prefs::GetInt("VehicleID"), 0);  // paging alone selects nothing
}

TEST_F(Menu, TheRewardedUnlockSelectsTheVehicleAndTheReturnShowsIt) {
    StartMenu();
    Frames(9.0f);
    M().NextCar();
    M().NextCar();
    EXPECT_EQ(Buttons(), "1001");
    M().TombolrewardedPlayer();  // the ad service grants at once
    EXPECT_EQ(Prefs::GetInt("Vehicle2"), 3);
    EXPECT_EQ(Prefs::GetInt("VehicleID"), 2);
    EXPECT_TRUE(M().garagePanel->ActiveSelf());
    EXPECT_FALSE(M().homePanel->ActiveSelf());

    M().TombolPlay();
    EXPECT_EQ(Prefs::GetString("GameType"), "Offline");
    Frames(4.0f);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Play");
    SceneLoading::LoadMenu();
    Frames(0.5f);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_EQ(M().VehicleID, 2);  // not reset within a run
    EXPECT_EQ(M().Player->name, "V2(Clone)");
    // Last in the list and owned now, so Next is hidden and Select has taken the place of Buy.
    EXPECT_EQ(Buttons(), "1010");

    M().TombolPlayMultiplayer();
    EXPECT_EQ(Prefs::GetString("GameType"), "Online");  // before the play scene exists
    M().TombolPlay();  // pressed while the drive loads: ignored, the game type stays
    EXPECT_EQ(Prefs::GetString("GameType"), "Online");
}

TEST_F(Menu, AdFreeShowsEveryVehicleUnlockedAndBuyOnlyMarks) {
    menuAdFree = true;
    StartMenu();
    M().NextCar();
    // Select shows for the middle vehicle although nothing is stored for it: the ad-free unlock is
    // not written to Prefs.
    EXPECT_EQ(Buttons(), "1110");
    EXPECT_FALSE(Prefs::HasKey("Vehicle1"));
    // Unlike the rewarded unlock, BuyCar stores ownership but leaves the selected vehicle at 0.
    M().BuyCar();
    EXPECT_EQ(Prefs::GetInt("Vehicle1"), 3);
    EXPECT_EQ(Prefs::GetInt("VehicleID"), 0);
    M().CharacterID = 4;
    M().TombolrewardedCharacter();
    EXPECT_EQ(Prefs::GetInt("CharacterID"), 4);
    EXPECT_EQ(Prefs::GetInt("Character4"), 3);
    EXPECT_TRUE(M().homePanel->ActiveSelf());
}

TEST_F(Menu, AStoredVehicleBeyondTheListFallsBackToTheFirst) {
    MenuManager::isInitialized = true;  // a return within the run keeps the stored choice
    // Three vehicles give the indices 0 to 2, so 7 is out of range and costs one warning.
    Prefs::SetInt("VehicleID", 7);
    LogCapture log;
    StartMenu();
    EXPECT_EQ(M().VehicleID, 0);
    EXPECT_EQ(M().Player->name, "V0(Clone)");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Menu, TheWipeEverythingKeyWorksOnlyInDevelopmentBuilds) {
    StartMenu();
    Prefs::SetString("Username", "Budi");
    // The switch is global, so its value is put back for the tests that follow.
    const bool saved = DevelopmentBuild();
    DevelopmentBuild() = false;
    Key("H");
    EXPECT_TRUE(Prefs::HasKey("Username"));
    DevelopmentBuild() = true;
    Key("H");
    EXPECT_FALSE(Prefs::HasKey("Username"));
    DevelopmentBuild() = saved;
}
