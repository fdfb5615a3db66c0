// The dialogs that open by themselves take turns in a fixed order, and an advertisement's
// countdown runs only while it is on screen.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/HouseAdPanel.h"
#include "game/services/DialogQueue.h"
#include "platform/Ads.h"

using namespace kemudi;

namespace {
struct Dialogs : ::testing::Test {
    Runtime rt;
    DialogQueue* queue = nullptr;
    Dialogs() {
        Log::SetConsole(false);
        queue = &GameObject::Create("DialogQueue").AddComponent<DialogQueue>();
    }
    static GameObject& Panel(const char* name) {
        auto& go = GameObject::Create(name);
        go.SetActive(false);
        return go;
    }
    // Which of the panels is on screen, as a string of 0 and 1.
    static std::string Open(std::initializer_list<GameObject*> panels) {
        std::string s;
        for (auto* p : panels) s += p->ActiveSelf() ? '1' : '0';
        return s;
    }
};
}  // namespace

TEST_F(Dialogs, AFirstStartShowsTheConsentAloneAndAsksTheQuestionsInTheMenuAfterADrive) {
    auto &notify = Panel("Notify"), &name = Panel("Name"), &consent = Panel("Consent"),
         &ad = Panel("Ad"), &update = Panel("Update");
    // Asked in the worst order: the questions first, the consent last.
    DialogQueue::Open(notify, DialogQueue::Notification);
    DialogQueue::Open(name, DialogQueue::PlayerName);
    DialogQueue::Open(consent, DialogQueue::Consent);
    DialogQueue::Open(consent, DialogQueue::Consent);  // twice is once
    DialogQueue::Open(update, DialogQueue::UpdateOffer);
    DialogQueue::Open(ad, DialogQueue::Advertisement);
    rt.Frames(3, 0.02f);
    EXPECT_EQ(Open({&consent, &ad, &update, &notify, &name}), "10000");
    EXPECT_TRUE(DialogQueue::FirstStart());

    consent.SetActive(false);  // answered
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&consent, &ad, &update, &notify, &name}), "01000");
    ad.SetActive(false);
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&consent, &ad, &update, &notify, &name}), "00000")
        << "offers wait for start-up";

    DialogQueue::StartupDone();
    DialogQueue::MenuOpened();
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&consent, &ad, &update, &notify, &name}), "00100");
    update.SetActive(false);
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&consent, &ad, &update, &notify, &name}), "00000") << "a newcomer drives first";

    DialogQueue::MenuOpened();  // back from the drive
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&notify, &name}), "10");
    notify.SetActive(false);
    rt.Frame(0.02f);
    EXPECT_EQ(Open({&notify, &name}), "01");

    // A waiting question the player asks for opens at once.
    name.SetActive(false);
    rt.Frame(0.02f);
    auto& later = Panel("Later");
    DialogQueue::Open(later, DialogQueue::Promotion);
    EXPECT_TRUE(later.ActiveSelf());
    auto& asked = Panel("Asked");
    DialogQueue::Open(asked, DialogQueue::PlayerName);
    EXPECT_FALSE(asked.ActiveSelf());
    later.SetActive(false);
    DialogQueue::Open(asked, DialogQueue::Player);
    EXPECT_TRUE(asked.ActiveSelf());
}

TEST_F(Dialogs, ALaterStartAsksAfterStartUpAndSkipsAPanelThatWentWithItsScene) {
    auto &mine = Panel("Mine"), &gone = Panel("Gone"), &notify = Panel("Notify");
    DialogQueue::Open(mine, DialogQueue::Player);  // the player's own opens at once
    DialogQueue::Open(gone, DialogQueue::PlayerName);
    DialogQueue::Open(notify, DialogQueue::Notification);
    EXPECT_TRUE(mine.ActiveSelf());
    DialogQueue::Open(mine, DialogQueue::Player);  // pressed again: stays open
    EXPECT_TRUE(mine.ActiveSelf());
    DialogQueue::StartupDone();
    EXPECT_FALSE(DialogQueue::FirstStart());
    rt.Frame(0.02f);
    EXPECT_FALSE(notify.ActiveSelf()) << "nothing opens over the player's dialog";
    Destroy(gone);
    mine.SetActive(false);
    rt.Frames(2, 0.02f);
    EXPECT_TRUE(notify.ActiveSelf());
    notify.SetActive(false);
    rt.Frame(0.02f);
    EXPECT_EQ(queue->Current(), nullptr);
    EXPECT_EQ(queue->Waiting(), 0);
}

TEST_F(Dialogs, AnAdvertisementCountsDownOnlyWhileItIsOnScreen) {
    auto& consent = Panel("Consent");
    DialogQueue::Open(consent, DialogQueue::Consent);
    auto& host = GameObject::Create("HouseAds");
    auto& house = host.AddComponent<HouseAdPanel>();
    house.panel = &Panel("HouseAd");
    rt.Frame(0.02f);
    bool earned = false;
    auto ad = std::make_shared<platform::Ad>(platform::AdFormat::Rewarded, "unit");
    ad->Show([&] { earned = true; });  // the presenter puts it behind the consent
    ASSERT_TRUE(house.Showing());
    rt.Frames(400, 0.02f);  // 8 s behind the consent
    EXPECT_FALSE(house.panel->ActiveSelf());
    EXPECT_FALSE(earned);
    consent.SetActive(false);
    rt.Frames(200, 0.02f);  // 4 s seen: not yet
    EXPECT_TRUE(house.panel->ActiveSelf());
    EXPECT_FALSE(earned);
    rt.Frames(60, 0.02f);
    EXPECT_TRUE(earned);
}
