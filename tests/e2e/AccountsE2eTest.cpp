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
    // The folders must exist before the picture and the JSON files are written, because opening a
    // file does not create its directory.
    std::filesystem::create_directories(dir.path / "server");
    std::filesystem::create_directories(dir.path / "server" / "pictures");
    ASSERT_TRUE(kemudi::Bitmap(64, 32, kemudi::Color{1, 0.5f, 0, 1})
                    .SavePng((dir.path / "server" / "pictures" / "banner.png").string()));
    std::ofstream(dir.path / "server" / "messages.json")
        << R"([{"id": 1, "data": {"title": "Bus baru!", "url": "https://example.org/bus"}}])";
    // Port 0 lets the system pick a free port, so the address is known only after Start. That is
    // why config.json, whose banner link contains the port, is written after the service is
    // already running.
    kemudi::net::AccountService service({"127.0.0.1", 0, (dir.path / "server").string()});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(service.Port());
    std::ofstream(dir.path / "server" / "config.json")
        << R"({"version": "9.9", "banner": ")" << url << R"(/v1/pictures/banner.png"})";

    // Plays the same script for each player and returns the final dump. Every player gets a data
    // folder of their own, so the two share nothing but the running service.
    auto play = [&](const std::string& who) {
        const std::string dump = dir.File(who + ".json");
        // The times depend on each other: the advertisement starts with the click at 1.3 and lasts
        // AdSeconds, 1.0, so it is over at about 2.3, before the click at 2.4 closes it and the
        // dump at 2.5 records the reward.
        const std::string script = dir.File(who + ".txt",
                                            "1.0 text NameInputField Supir Satu\n"
                                            "1.1 click RegisterDisplayName\n"
                                            "1.2 click NextButton\n"
                                            "1.3 click BuyButton\n"  // a rewarded unlock
                                            "2.0 click downloadButton\n"
                                            "2.4 click TombolTutupIklan\n"
                                            "2.5 dump " +
                                                dump +
                                                "\n"
                                                "2.6 quit\n");
        // Paced to the clock: the answers come over real sockets.
        const Result r = RunKemudi({"--headless", "--fixed-dt", "0.05", "--realtime", "--script",
                                    script, "--set", "ServicesUrl=" + url, "--set", "AdSeconds=1.0",
                                    "--data-dir", (dir.path / who).string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReadJson(dump);
    };
    const auto first = play("first");
    EXPECT_EQ(first["prefs"]["Username"], "Supir Satu");
    EXPECT_EQ(first["prefs"]["UserID"].get<std::string>().size(), 16u);
    EXPECT_EQ(Component(first, "AccountManager")["PemainName"], "Supir Satu");
    EXPECT_EQ(first["prefs"]["Vehicle1"], 3) << "unlocked by a watched advertisement";
    const auto services = Component(first, "ServicesManager");
    EXPECT_EQ(services["updateOffered"], true);
    EXPECT_EQ(services["popupShown"], true);
    EXPECT_EQ(services["bannerDownloaded"], true);
    // This is the link from messages.json, so the server's message arrived with its data and not
    // just as an open popup.
    EXPECT_EQ(services["Url"], "https://example.org/bus");
    // The file holds one JSON object to a line, and only the first is read, so the expected event
    // must be the first one logged.
    std::ifstream events(dir.path / "first" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(events, line));
    EXPECT_NE(line.find(R"("event":"CrossPromote")"), std::string::npos) << line;

    // The service has kept running since the first player registered, so the same name is now
    // taken.
    const auto second = play("second");
    // Passes when no name was stored and also when another one was; only the taken name itself
    // fails.
    EXPECT_FALSE(second["prefs"].contains("Username") &&
                 second["prefs"]["Username"] == "Supir Satu");
    bool warned = false;
    for (const auto& o : second["objects"])
        if (o["path"].get<std::string>().ends_with("/Warning")) warned = o["active"];
    EXPECT_TRUE(warned) << "the taken name is refused";
    service.Stop();
}
