// The outside services as the game uses them: the update offer, the promotion popup, the
// promotion switch, the analytics gate; and the account's login, names and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/shell/AccountManager.h"
#include "game/services/ServicesManager.h"
#include "platform/AccountBackend.h"
#include "platform/Analytics.h"
#include "platform/PushMessages.h"
#include "platform/RemoteConfig.h"
#include "platform/ServicesStatus.h"
#include "platform/WebClient.h"

using namespace kemudi;
namespace fs = std::filesystem;

namespace {
// The fixture sends every WebClient request through an in-process transport that records it in
// `sent` and takes the reply from `answer`, which a test may replace. A test wires a manager's
// panels, texts and buttons by hand on an inactive object, switches it on and steps the runtime by
// frames. It then reads the outcome from the panels, Prefs, the analytics counter and the recorded
// requests. Accounts builds on the same fixture, so account tests share its transport, data
// directory and clean-up.
struct Services : ::testing::Test {
    // Process id and test name keep parallel runs and neighbouring tests out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() /
                   ("kemudi-services-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Runtime rt;
    std::vector<platform::WebRequest> sent;
    std::function<platform::WebResponse(const platform::WebRequest&)> answer =
        [](const platform::WebRequest&) {
            return platform::WebResponse{200, "{}", ""};
        };

    Services() {
        Log::SetConsole(false);
        fs::remove_all(dir);
        Application::SetDataPath(dir.string());
        // `answer` is looked up at each call, so a replacement made after the fixture is built
        // still takes effect from the next request on.
        platform::WebClient::Get().SetTransport([this](const platform::WebRequest& r) {
            sent.push_back(r);
            return answer(r);
        });
    }
    ~Services() override {
        // Both statics outlive the fixture. Left set, a later test in this process would start
        // with a dangling instance or with its login already counted as done.
        ServicesManager::Instance = nullptr;
        AccountManager::isInitialized = false;
        fs::remove_all(dir);
    }
    GameObject& Panel(const char* name) {
        auto& go = GameObject::Create(name);
        go.SetActive(false);
        return go;
    }
    // The config file is written and named as the source before the manager is switched on, so
    // start-up already finds it. The five frames give start-up time to act on it before the test
    // looks.
    ServicesManager& MakeServices(const std::string& remoteConfig) {
        const auto file = (dir / "config.json").string();
        fs::create_directories(dir);
        std::ofstream(file) << remoteConfig;
        platform::RemoteConfig::Get().SetSource(file);
        auto& go = GameObject::Create("ServicesManager");
        go.SetActive(false);
        auto& sm = go.AddComponent<ServicesManager>();
        sm.UpdatePanel = &Panel("UpdatePanel");
        sm.popupPanel = &Panel("popupPanel");
        sm.gameTitle = &GameObject::Create("gameTitle").AddComponent<Text>();
        sm.gameDescription = &GameObject::Create("gameDescription").AddComponent<Text>();
        sm.downloadButton = &GameObject::Create("downloadButton").AddComponent<Button>();
        go.SetActive(true);
        rt.Frames(5, 0.02f);
        return sm;
    }
};
}  // namespace

TEST_F(Services, UpdateOfferOnlyForANewerPublishedVersion) {
    // The game's own version is 0.1.
    const struct {
        // "0.05" tells a numeric comparison from one part by part: as a number it is below 0.1,
        // while by parts 05 would beat 1. "1.x" must be refused as a whole, not read as 1. An
        // unquoted 0.2 counts like the quoted one.
        const char* config;
        bool offered;
    } cases[] = {{R"({"version": "0.2", "banner": ""})", true},
                 {R"({"version": "0.1"})", false},
                 {R"({"version": "0.05"})", false},
                 {R"({"version": "1.x"})", false},
                 {R"({"version": 0.2})", true},
                 {R"(not json)", false}};
    for (const auto& c : cases) {
        // The last round's manager is unregistered, so each round starts without one.
        ServicesManager::Instance = nullptr;
        auto& sm = MakeServices(c.config);
        EXPECT_EQ(sm.UpdatePanel->ActiveSelf(), c.offered) << c.config;
        Destroy(sm.gameObject());
        rt.Frame(0.02f);
    }
}

TEST_F(Services, APromotionNeedsAnAddressAndOpensIt) {
    auto& sm = MakeServices("{}");
    std::vector<std::string> opened;
    // The comma expression records the address and returns true, which reports it as opened. The
    // lambda holds `opened` by reference, so the opener is reset before that local goes away.
    Application::SetUrlOpener([&](std::string_view url) { return opened.emplace_back(url), true; });
    sm.OnMessageReceived({{"title", "Bus Baru"}});  // no address: nothing shown
    EXPECT_FALSE(sm.popupPanel->ActiveSelf());
    // Requests made during start-up are dropped here, so the emptiness check below speaks only for
    // this message.
    sent.clear();
    sm.OnMessageReceived({{"title", "Bus Baru"}, {"url", "https://example.org/bus"}});
    EXPECT_TRUE(sm.popupPanel->ActiveSelf());
    EXPECT_EQ(sm.gameTitle->text, "Bus Baru");
    EXPECT_EQ(sm.gameDescription->text, "");
    EXPECT_TRUE(sent.empty()) << "no icon, no download";
    // The counter is a running total, so the click is measured as a difference.
    const int before = platform::Analytics::Get().EventsLogged();
    sm.downloadButton->onClick.Invoke();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/bus"}));
    EXPECT_EQ(platform::Analytics::Get().EventsLogged(), before + 1);
    Application::SetUrlOpener({});
}

TEST_F(Services, InboxMessagesReachThePopupOnceAndBadOnesAreDropped) {
    auto& sm = MakeServices("{}");
    fs::create_directories(dir / "inbox");
    // One good message and two bad ones. The number in "n" must not spoil the first; the second is
    // valid JSON but an array, and the third is one byte over the size limit. The two bad files
    // account for the two warnings expected below.
    std::ofstream(dir / "inbox" / "1.json")
        << R"({"title": "Promo", "url": "https://example.org", "n": 3})";
    std::ofstream(dir / "inbox" / "2.json") << R"(["not", "a", "message"])";
    std::ofstream(dir / "inbox" / "3.json")
        << std::string(platform::PushMessages::kMaxMessageBytes + 1, ' ');
    LogCapture log;
    // 150 frames of 0.02 s make 3 seconds.
    rt.Frames(150, 0.02f);  // past a scan of the inbox
    EXPECT_TRUE(sm.popupPanel->ActiveSelf());
    EXPECT_EQ(sm.Url, "https://example.org");
    // Bad files must leave the inbox too, or the next scan would meet them again.
    EXPECT_TRUE(fs::is_empty(dir / "inbox"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(Services, PromotionSwitchIsStoredAndLogged) {
    auto& sm = MakeServices("{}");
    LogCapture log;
    sm.OnToggleChanged(false);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("promo_notifications", -1), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Notifikasi promosi: Nonaktif"));
    sm.OnToggleChanged(true);
    EXPECT_EQ(Prefs::GetInt("promo_notifications", -1), 1);
}

TEST_F(Services, WithoutItsDependenciesNothingReachesAnalytics) {
    // Set before the manager is built, so its start-up already sees the services as unavailable.
    // Version 9.0 would otherwise be offered.
    platform::ServicesStatus::Get().SetAvailable(false);
    auto& sm = MakeServices(R"({"version": "9.0"})");
    ServicesManager::LogEvent("play_offline");
    EXPECT_EQ(platform::Analytics::Get().EventsLogged(), 0);
    EXPECT_FALSE(sm.UpdatePanel->ActiveSelf());
    EXPECT_FALSE(fs::exists(platform::Analytics::Get().FilePath()));
}

namespace {
struct Accounts : Services {
    AccountManager& MakeAccount() {
        auto& go = GameObject::Create("AccountManager");
        go.SetActive(false);
        auto& am = go.AddComponent<AccountManager>();
        am.accountServer = "http://accounts.test";
        am.LoadingPanel = &Panel("LoadingPanel");
        am.LoginPanel = &Panel("LoginPanel");
        am.ToShort = &Panel("ToShort");
        am.Sukses = &Panel("Sukses");
        am.Warning = &Panel("Warning");
        am.Taken = &Panel("Taken");
        am.NoInternetPannel = &Panel("NoInternetPannel");
        am.PemainName = &GameObject::Create("PemainName").AddComponent<Text>();
        am.PemainID = &GameObject::Create("PemainID").AddComponent<Text>();
        am.NameInputField = &GameObject::Create("NameInputField").AddComponent<InputField>();
        go.SetActive(true);
        return am;
    }
    int Calls(const std::string& path) {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](auto& r) {
            return r.url.find(path) != std::string::npos;
        }));
    }
};
}  // namespace

TEST_F(Accounts, LoginOncePerRunAndANameOfFiveCharactersIsSent) {
    bool taken = true;
    answer = [&taken](const platform::WebRequest& r) {
        if (r.url.find("/v1/account") != std::string::npos)
            return platform::WebResponse{200, R"({"player": "p1"})", ""};
        if (r.url.find("/v1/name") != std::string::npos && taken)
            return platform::WebResponse{409, R"({"error": "that name is taken"})", ""};
        if (r.url.find("/v1/name") != std::string::npos)
            return platform::WebResponse{200, R"({"player": "p1", "name": "Andri"})", ""};
        return platform::WebResponse{
            201, R"({"player": "p1", "token": ")" + std::string(64, 'a') + R"("})", ""};
    };
    auto& am = MakeAccount();
    rt.Frames(3, 0.02f);
    EXPECT_EQ(Calls("/v1/login"), 1);
    EXPECT_TRUE(am.LoginPanel->ActiveSelf()) << "no display name yet";
    EXPECT_EQ(am.PemainName->text, "Tamu");  // a guest until named: no raw ids on show
    EXPECT_EQ(am.PemainID->text, "");
    EXPECT_FALSE(Prefs::HasKey("Username")) << "an empty name is no name";

    am.NameInputField->SetText("Andr");
    am.RegisterDisplayName();
    EXPECT_TRUE(am.ToShort->ActiveSelf());
    EXPECT_EQ(Calls("/v1/name"), 0);
    am.NameInputField->SetText("Andri");
    am.RegisterDisplayName();
    rt.Frames(2, 0.02f);
    EXPECT_TRUE(am.Taken->ActiveSelf()) << "another player has it";
    EXPECT_FALSE(am.Warning->ActiveSelf());
    EXPECT_FALSE(am.ToShort->ActiveSelf()) << "one note at a time";
    taken = false;
    am.RegisterDisplayName();
    rt.Frames(2, 0.02f);
    EXPECT_EQ(Calls("/v1/name"), 2);
    EXPECT_TRUE(am.Sukses->ActiveSelf());
    EXPECT_FALSE(am.Taken->ActiveSelf());
    EXPECT_EQ(Prefs::GetString("Username"), "Andri");
    EXPECT_EQ(am.PemainID->text, "p1");

    // The menu again in the same run: no second login, the labels from the store.
    Destroy(am.gameObject());
    rt.Frame(0.02f);
    auto& again = MakeAccount();
    rt.Frames(3, 0.02f);
    EXPECT_EQ(Calls("/v1/login"), 1);
    EXPECT_EQ(again.PemainName->text, "Andri");
    EXPECT_EQ(again.PemainID->text, "p1");
}

TEST_F(Accounts, DeletingTheAccountWipesEverySettingAndQuitsOnceTheServerAgrees) {
    // Vehicle and livery keys stand beside the name to show that the whole store is emptied, not
    // just the account's own entries.
    Prefs::SetString("Username", "Andri");
    Prefs::SetInt("Vehicle2", 3);
    Prefs::SetString("Livery1", "pic.png");
    auto& am = MakeAccount();
    rt.Frames(3, 0.02f);
    am.DeleteAccount();
    // The settings are gone as soon as the call returns, while quitting waits for the frames that
    // handle the replies. The fixture's default reply, 200 with an empty object, counts as
    // agreement.
    EXPECT_TRUE(Prefs::Store().All().empty());
    EXPECT_FALSE(Application::IsQuitting());
    rt.Frames(2, 0.02f);
    EXPECT_EQ(Calls("/v1/stats"), 1);
    EXPECT_EQ(Calls("/v1/unlink"), 1);
    EXPECT_TRUE(rt.QuitRequested());
}

TEST_F(Accounts, OnlineWithoutInternetShowsThePanelAndLeavesTheGameType) {
    Prefs::SetString("GameType", "Offline");
    // Reachability is set before the manager wakes, so start-up makes no login attempt. It is
    // static state, hence the reset at the end.
    Application::SetReachability(Application::Reachability::NotReachable);
    auto& am = MakeAccount();
    rt.Frames(3, 0.02f);
    EXPECT_EQ(Calls("/v1/login"), 0);
    am.TombolMultiplayer();
    EXPECT_TRUE(am.NoInternetPannel->ActiveSelf());
    // The refused switch to multiplayer must not have touched the stored mode.
    EXPECT_EQ(Prefs::GetString("GameType"), "Offline");
    Application::SetReachability(Application::Reachability::ViaLocalArea);
}
