// Advertising as the game uses it: app-open expiry and foreground offers, rewarded grants
// only on a watched advertisement, the not-ready notice, the cross-promotion fallback.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpen.h"
#include "game/ads/HouseAdPanel.h"
#include "game/ads/RewardedAdManager.h"
#include "platform/WebClient.h"

using namespace kemudi;

namespace {
struct Ads : ::testing::Test {
    Runtime rt;
    Ads() { Log::SetConsole(false); }
    // The clock and both flags are static and outlive the test. The clock matters most: a test may
    // set it to a lambda that refers to its own local variable, which is gone once the test ends.
    ~Ads() override {
        AppOpen::Now = [] { return std::chrono::system_clock::now(); };
        AdsController::_isInitialized = false;
        AdsManager::isInitialized = false;
    }
    // The house panel on screen, as the game builds it.
    HouseAdPanel& Panel() {
        auto& go = GameObject::Create("HouseAds");
        // The object is inactive while its panel is filled in, so the reference is already in
        // place when the object is switched on.
        go.SetActive(false);
        auto& p = go.AddComponent<HouseAdPanel>();
        p.panel = &GameObject::Create("HouseAd");
        go.SetActive(true);
        return p;
    }
};
}  // namespace

TEST_F(Ads, AppOpenShowsOnForegroundUntilFourHoursAfterItsLoad) {
    auto start = std::chrono::system_clock::now();
    auto now = start;
    AppOpen::Now = [&] { return now; };
    auto& ad = GameObject::Create("AdsObject").AddComponent<AppOpen>();
    rt.Frames(3, 0.02f);
    ASSERT_TRUE(ad.IsReady());
    LogCapture log;
    now = start + std::chrono::hours(4) + std::chrono::minutes(1);
    rt.SetPaused(true);
    rt.SetPaused(false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "App open ad is not ready yet."));
    EXPECT_FALSE(log.Contains("Showing app open ad."));
    rt.Frames(3, 0.02f);
    EXPECT_TRUE(ad.IsReady()) << "an expired one is replaced";
    now = start + std::chrono::hours(3);
    rt.SetPaused(false);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Showing app open ad."));
}

TEST_F(Ads, ARewardRunsOnlyForAWatchedAdvertisement) {
    auto& panel = Panel();
    auto& rewarded = RewardedAdManager::Instance();
    auto& notice = GameObject::Create("ModalNotEarned");
    notice.SetActive(false);
    rewarded.ModalNotEarned = &notice;
    rt.Frame(0.02f);
    int rewards = 0;
    rewarded.ShowAd([&] { ++rewards; });
    EXPECT_TRUE(panel.Showing());
    rt.Frames(100, 0.02f);     // two of the five seconds
    panel.TombolTutupIklan();  // closed early: nothing, and the player is told
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(notice.ActiveSelf());
    notice.SetActive(false);
    rt.Frame(0.02f);
    ASSERT_TRUE(rewarded.IsReady()) << "the next one loads on close";
    rewarded.ShowAd([&] { ++rewards; });
    rt.Frames(260, 0.02f);
    EXPECT_EQ(rewards, 1);
    panel.TombolTutupIklan();
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(notice.ActiveSelf());
}

TEST_F(Ads, NothingLoadedShowsTheNoticeAndIsTriedAgainLaterAndLater) {
    Prefs::SetInt("AdFillRate", 0);  // as --set writes it: every load comes back empty
    auto& notice = GameObject::Create("ModalAdsNotReady");
    notice.SetActive(false);
    auto& rewarded = RewardedAdManager::Instance();
    rewarded.ModalAdsNotReady = &notice;
    LogCapture log;
    bool ran = false;
    rewarded.ShowAd([&] { ran = true; });
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ad not ready!"));
    EXPECT_TRUE(notice.ActiveSelf());
    rt.Frames(50, 0.02f);  // 1 s: the first retry is due after 2 s
    EXPECT_EQ(rewarded.Slot().NextRetry(), 4.0f);
    rt.Frames(60, 0.02f);  // 2.2 s: it failed again
    EXPECT_EQ(rewarded.Slot().NextRetry(), 8.0f);
    Prefs::SetFloat("AdFillRate", 1.0f);
    rt.Frames(200, 0.02f);  // the third, 4 s after the second, fills
    EXPECT_TRUE(rewarded.IsReady());
    EXPECT_EQ(rewarded.Slot().NextRetry(), 2.0f);
    EXPECT_FALSE(ran) << "the action of the empty fill is gone";
}

TEST_F(Ads, CrossPromotionFallsBackToTheBuiltInPictureAndTheSdkStartsOnce) {
    auto builtIn = Texture::FromImage(Bitmap(4, 4));
    // The texture and the material share the key ads and are told apart by their type.
    Resources::Add<Texture>("ads", builtIn);
    auto material = std::make_shared<Material>();
    Resources::Add<Material>("ads", material);
    Prefs::SetString("PromoImageUrl", "http://promo.test/ads.png");
    // The transport answers every request with status 0 and an error text, so the download fails
    // without touching the network.
    platform::WebClient::Get().SetTransport([](const platform::WebRequest&) {
        return platform::WebResponse{0, "", "Could not resolve host"};
    });
    GameObject::Create("AdsObject").AddComponent<AdsManager>();
    rt.Frames(3, 0.02f);
    EXPECT_EQ(material->mainTexture, builtIn);

    // Capture begins after the cross-promotion part, so only what the two controllers log is
    // counted.
    LogCapture log;
    GameObject::Create("A").AddComponent<AdsController>();
    rt.Frames(2, 0.02f);
    // The flag must be set before the second controller is created, or the count below would not
    // show that it found the work already done.
    ASSERT_TRUE(AdsController::_isInitialized);
    GameObject::Create("B").AddComponent<AdsController>();
    rt.Frames(2, 0.02f);
    const auto& lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) {
                                return l.text.find("initialization complete") != std::string::npos;
                            }),
              1);
}
