// The game against the real account and config service on loopback: a player names
// themselves, sees the update offer, the banner and a server message, unlocks a vehicle by watching
// an advertisement; a second player cannot take the same name.
#include <gtest/gtest.h>

#include <fstream>

#include "Run.h"
#include "engine/render/Bitmap.h"
#include "net/accounts/AccountService.h"

using namespace e2e;

namespace {
// Returns a copy of the first component of that type in the dump's object order, or a null value
// when no object has one.
nlohmann::json Component(const nlohmann::json& dump, const std::string& type) {
    for (const auto& o : dump["objects"])
        if (o["components"].contains(type)) return o["components"][type];
    return {};
}
}  // namespace

TEST(AccountsE2e, PlayersNameThemselvesUniquelyAndGetTheServersConfigAndMessages) {
    TempDir dir("accounts");
    std::filesystem::create_directories(dir.path / "server");
    std::filesystem::create_directories(dir.path / "server" / "pictures");
    ASSERT_TRUE(kemudi::Bitmap(64, 32, kemudi::Color{1, 0.5f, 0, 1})
                    .SavePng((dir.path / "server" / "pictures" / "banner.png").string()));
    std::ofstream(dir.path / "server" / "messages.json")
        << R"([{"id": 1, "data": {"title": "Bus baru!", "url": "https://example.org/bus"}}])";
    kemudi::net::AccountService service({"127.0.0.1", 0, (dir.path / "server").string()});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(service.Port());
    std::ofstream(dir.path / "server" / "config.json")
        << R"({"version": "9.9", "banner": ")" << url << R"(/v1/pictures/banner.png"})";

    auto play = [&](const std::string& who) {
        const std::string dump = dir.File(who + ".json");
        const std::string early = dir.File(who + "-early.json");
        const std::string named = dir.File(who + "-named.json");
        const std::string offers = dir.File(who + "-offers.json");
        const std::string script = dir.File(who + ".txt",
                                            "0.5 click ConsentAgree\n"
                                            "0.6 click TombolUsername\n"  // asked by the player
                                            "1.0 text NameInputField Supir Satu\n"
                                            "1.1 click RegisterDisplayName\n"
                                            "1.5 dump " +
                                                named +
                                                "\n"
                                                "1.6 click CanvasMenu/LoginPanel/Box/Close\n"
                                                "1.7 click NextButton\n"
                                                "1.8 click BuyButton\n"  // a rewarded unlock
                                                "3.2 click TombolTutupIklan\n"
                                                "3.3 dump " +
                                                early +
                                                "\n"  // the offers wait for the loading's end
                                                "8.6 dump " +
                                                offers +
                                                "\n"
                                                "8.7 click ServicesManager/UpdatePanel/Box/Close\n"
                                                "8.9 click downloadButton\n"
                                                "9.0 dump " +
                                                dump +
                                                "\n"
                                                "9.1 quit\n");
        // Paced to the clock: the answers come over real sockets.
        const Result r = RunKemudi({"--headless", "--fixed-dt", "0.05", "--realtime", "--script",
                                    script, "--set", "ServicesUrl=" + url, "--set", "AdSeconds=1.0",
                                    "--data-dir", (dir.path / who).string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // One dialog at a time: the offers after the start-up loading, one after the other.
        const auto before = Component(ReadJson(early), "ServicesManager");
        EXPECT_EQ(before["updateOffered"], false);
        EXPECT_EQ(before["popupShown"], false);
        const auto during = Component(ReadJson(offers), "ServicesManager");
        EXPECT_EQ(during["updateOffered"], true);
        EXPECT_EQ(during["popupShown"], false);
        return ReadJson(dump);
    };
    const auto first = play("first");
    EXPECT_EQ(first["prefs"]["Username"], "Supir Satu");
    EXPECT_EQ(first["prefs"]["UserID"].get<std::string>().size(), 16u);
    EXPECT_EQ(Component(first, "AccountManager")["PemainName"], "Supir Satu");
    EXPECT_EQ(first["prefs"]["Vehicle1"], 3) << "unlocked by a watched advertisement";
    const auto services = Component(first, "ServicesManager");
    EXPECT_EQ(services["updateOffered"], false);
    EXPECT_EQ(services["popupShown"], true);
    EXPECT_EQ(services["bannerDownloaded"], true);
    EXPECT_EQ(services["Url"], "https://example.org/bus");
    std::ifstream events(dir.path / "first" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(events, line));
    EXPECT_NE(line.find(R"("event":"CrossPromote")"), std::string::npos) << line;

    const auto second = play("second");
    EXPECT_FALSE(second["prefs"].contains("Username") &&
                 second["prefs"]["Username"] == "Supir Satu");
    bool warned = false;
    const auto named = ReadJson(dir.File("second-named.json"));
    for (const auto& o : named["objects"])
        if (o["path"].get<std::string>().ends_with("LoginPanel/Box/Taken")) warned = o["active"];
    EXPECT_TRUE(warned) << "the taken name is refused";
    service.Stop();
}
