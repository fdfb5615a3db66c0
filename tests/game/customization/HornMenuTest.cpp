// The garage's horn tab: unlocks per vehicle, through a watched advertisement, and read
// back by the driving screen's horn panel.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "game/ads/HouseAdPanel.h"
#include "game/ads/RewardedAdManager.h"
#include "game/customization/HornMenu.h"
#include "game/equipment/BasuriControl.h"

namespace kemudi::test {
namespace {

// Builds the horn menu by hand with three families, each with an unlock button and a status text,
// and shows it for vehicle 4. The tests then call the menu directly and compare stored preferences
// with what the buttons and texts show.
struct HornTab : ::testing::Test {
    Runtime rt;
    HornMenu* menu = nullptr;
    HornTab() {
        Log::SetConsole(false);
        auto& panel = GameObject::Create("Horn");
        menu = &panel.AddComponent<HornMenu>();
        for (int i = 0; i < 3; ++i) {
            menu->unlockButtons[i] = &GameObject::Create("TombolBuka", &panel.transform());
            menu->stateTexts[i] =
                &GameObject::Create("Status", &panel.transform()).AddComponent<Text>();
        }
        menu->VehicleID = 4;
        menu->UpdateUI();
    }
    // An active button means that the family is still locked for the vehicle shown last.
    bool Shown(int i) const { return menu->unlockButtons[i]->ActiveSelf(); }
};

TEST_F(HornTab, AnAdFreeUnlockIsKeptForThatVehicleAndOfferedByTheHornPanel) {
    // With this flag set the unlock is granted inside WatchAdToUnlock itself, so the checks need
    // no frames and no advertisement panel.
    menu->setupAds = true;
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(menu->stateTexts[1]->text, "Terkunci");
    menu->WatchAdToUnlock(1);
    menu->WatchAdToUnlock(3);  // no such family: nothing
    menu->WatchAdToUnlock(-1);
    // Index 1 is the TeloletV3 family. The key ends in the vehicle id, and the stored value 3 is
    // what marks an unlock.
    EXPECT_EQ(Prefs::GetInt("TeloletV3_v0_4"), 3);
    EXPECT_FALSE(Prefs::HasKey("Sirene_v0_4"));
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(menu->stateTexts[1]->text, "Terbuka");
    EXPECT_TRUE(Shown(0) && Shown(2));

    // Another vehicle has its own unlocks.
    menu->VehicleID = 5;
    menu->UpdateUI();
    EXPECT_TRUE(Shown(1));

    // The driving screen of vehicle 4 offers the V3 horns and nothing else.
    Prefs::SetInt("VehicleID", 4);
    auto& hub = GameObject::Create("Basuri");
    // The object stays inactive until its three references are assigned, so that activating it
    // finds them in place.
    hub.SetActive(false);
    auto& basuri = hub.AddComponent<BasuriControl>();
    basuri.Sirene = &GameObject::Create("Sirene");
    basuri.TeloletV3 = &GameObject::Create("TeloletV3");
    basuri.TeloletV4 = &GameObject::Create("TeloletV4");
    hub.SetActive(true);
    EXPECT_FALSE(basuri.Sirene->ActiveSelf());
    EXPECT_TRUE(basuri.TeloletV3->ActiveSelf());
    EXPECT_FALSE(basuri.TeloletV4->ActiveSelf());
}

TEST_F(HornTab, AWatchedAdvertisementUnlocksForTheVehicleShownWhenAsked) {
    auto& houseAds = GameObject::Create("HouseAds");
    houseAds.SetActive(false);
    auto& panel = houseAds.AddComponent<HouseAdPanel>();
    panel.panel = &GameObject::Create("HouseAd");
    houseAds.SetActive(true);
    RewardedAdManager::Instance();
    rt.Frame(0.02f);

    menu->WatchAdToUnlock(0);
    ASSERT_TRUE(panel.Showing());
    menu->VehicleID = 5;  // another vehicle picked while the advertisement plays
    // These 100 frames make 2 seconds, too short for the reward. The next 200 bring the total to 6
    // seconds, after which closing the panel grants it.
    rt.Frames(100, 0.02f);
    EXPECT_FALSE(Prefs::HasKey("Sirene_v0_4")) << "not before the advertisement was watched";
    rt.Frames(200, 0.02f);
    panel.TombolTutupIklan();
    // The reward goes to vehicle 4, which was shown at the request, although the menu has moved on
    // to vehicle 5.
    EXPECT_EQ(Prefs::GetInt("Sirene_v0_4"), 3);
    EXPECT_FALSE(Prefs::HasKey("Sirene_v0_5"));
    EXPECT_TRUE(Shown(0)) << "vehicle 5, shown now, is still locked";
}

}  // namespace
}  // namespace kemudi::test
