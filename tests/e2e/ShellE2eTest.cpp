// The whole way through the app: start-up loading, the menu's showroom and settings, the
// drive with a teleport, and back; a second start keeps the stored settings.
#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

using namespace e2e;

namespace {
// Finds the first object, in dump order, whose path ends with the suffix. The match is on
// characters, not on path parts, so a leading slash as in "/Garage" is what ties it to a whole
// name. The result points into the dump and is null when nothing matches.
const nlohmann::json* Named(const nlohmann::json& dump, const std::string& suffix) {
    for (auto& o : dump["objects"]) {
        const std::string p = o["path"];
        // The size test comes first because the subtraction is unsigned and would wrap for a path
        // shorter than the suffix.
        if (p.size() >= suffix.size() &&
            p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &o;
    }
    return nullptr;
}
const nlohmann::json* Player(const nlohmann::json& dump) {
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player") return &o;
    return nullptr;
}
}  // namespace

TEST(Shell, StartUpMenuSettingsDriveTeleportAndBackThenASecondStartKeepsTheSettings) {
    TempDir dir("shell-flow");
    auto at = [&](const char* n) { return dir.File(n); };
    const std::string script = dir.File(
        "flow.txt",
        "4.0 dump " + at("loading.json") +
            "\n"
            "9.0 click NextButton\n"
            "9.2 click NextButton\n"
            "9.4 dump " +
            at("third.json") +
            "\n"
            "9.5 click PermissionDeny\n"  // the first start's questions, answered as a player would
            "9.55 click ConsentAgree\n"
            "9.6 click TombolSetting\n"
            "9.8 click QualityPlus\n"
            "10.0 click UI_SaveSettings\n"
            "10.2 key down Escape\n"  // closes the dialog from the keyboard
            "10.25 key up Escape\n"
            "10.4 click TombolSound\n"
            "10.6 click mainVolumeSlider\n"  // pressed in the middle: half volume
            "10.8 click UI_SaveSettingsAudio\n"
            "11.0 click ClosesoundPanel\n"
            "11.2 dump " +
            at("settings.json") +
            "\n"
            "11.4 click BuyButton\n"  // the rewarded unlock selects it and opens the garage
            "11.6 click TombolScene\n"
            "11.8 click TombolPlay\n"
            "12.5 dump " +
            at("loadingplay.json") +
            "\n"
            "17.0 dump " +
            at("play.json") +
            "\n"
            "17.2 click TombolTeleportMenu\n"
            "17.4 click TombolTeleportGarage\n"
            "17.6 click TombolTeleport\n"
            "17.7 dump " +
            at("teleported.json") +
            "\n"
            "18.0 click TombolMenu\n"
            "20.5 dump " +
            at("menu.json") +
            "\n"
            "20.6 quit\n");
    // House advertisements end at once, so the rewarded unlock and teleport are granted on the
    // spot.
    const Result r =
        RunKemudi({"--headless", "--fixed-dt", "0.0166667", "--seed", "3", "--set", "AdSeconds=0.0",
                   "--script", script, "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const auto loading = ReadJson(at("loading.json"));
    const auto* lm = Named(loading, "DontDestroyOnLoad/LoadingManager");
    ASSERT_TRUE(lm);
    EXPECT_EQ((*lm)["components"]["LoadingManager"]["loadingInfo"], "Preparing...");
    EXPECT_EQ((*lm)["components"]["LoadingManager"]["percent"], "49%");
    EXPECT_TRUE((*Named(loading, "LoadingManager/LoadingPanel"))["active"]);

    const auto third = ReadJson(at("third.json"));
    EXPECT_EQ((*Named(third, "MenuManager"))["components"]["MenuManager"]["VehicleID"], 2);
    EXPECT_FALSE((*Named(third, "homePanel/NextButton"))["active"]);
    EXPECT_FALSE((*Named(third, "homePanel/OwnedButtons"))["active"]);  // locked: the unlock shows
    EXPECT_TRUE((*Named(third, "homePanel/BuyButton"))["active"]);
    EXPECT_FALSE((*Named(third, "LoadingManager/LoadingPanel"))["active"]);

    const auto settings = ReadJson(at("settings.json"));
    EXPECT_EQ(settings["prefs"]["Qualitylevel"], 4);
    EXPECT_NEAR(settings["prefs"]["mainVolume"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(settings["prefs"]["muted"], 0);
    EXPECT_FALSE((*Named(settings, "CanvasMenu/settingPanel"))["active"]);

    const auto loadingPlay = ReadJson(at("loadingplay.json"));
    EXPECT_EQ(loadingPlay["scene"], "Play");
    EXPECT_EQ(loadingPlay["prefs"]["GameType"], "Offline");
    EXPECT_EQ(loadingPlay["prefs"]["VehicleID"], 2);
    EXPECT_EQ(loadingPlay["prefs"]["Vehicle2"], 3);
    EXPECT_TRUE(
        (*Named(loadingPlay, "LoadingManager"))["components"]["LoadingManager"]["prossesLoading"]);

    const auto play = ReadJson(at("play.json"));
    EXPECT_FALSE((*Named(play, "LoadingManager/LoadingPanel"))["active"]);
    ASSERT_TRUE(Player(play));
    EXPECT_EQ((*Player(play))["path"], "Play/BusAntarKota(Clone)");

    const auto teleported = ReadJson(at("teleported.json"));
    const auto* garage = Named(teleported, "/Garage");
    ASSERT_TRUE(garage && Player(teleported));
    for (int i : {0, 2})
        EXPECT_NEAR((*Player(teleported))["position"][i].get<double>(),
                    (*garage)["position"][i].get<double>(), 0.5);
    EXPECT_GT((*Named(teleported, "TeleportManager"))["components"]["TeleportManager"]["fade"]
                  .get<double>(),
              0.9);

    const auto menu = ReadJson(at("menu.json"));
    EXPECT_EQ(menu["scene"], "Menu");
    EXPECT_EQ((*Named(menu, "MenuManager"))["components"]["MenuManager"]["Player"],
              "BusAntarKota(Clone)");
    for (auto& l : menu["log"]) {
        if (l["level"] != "error") continue;
        const std::string text = l["text"];
        EXPECT_TRUE(text == "App open ad is not ready yet." ||
                    text == "Interstitial ad is not ready yet.")
            << text;
    }

    // The next start applies what was stored.
    const Result again = RunKemudi({"--headless", "--frames", "5", "--dump-state", at("again.json"),
                                    "--data-dir", dir.path.string()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    const auto second = ReadJson(at("again.json"));
    const auto& c = (*Named(second, "CanvasMenu/SettingsMenu"))["components"];
    EXPECT_EQ(c["GraphicsSettingsMenu"]["Qualitylevel"], 4);
    EXPECT_NEAR(c["AudioSettingsMenu"]["currentMainVolume"].get<double>(), 0.5, 1e-6);
    EXPECT_NEAR(c["AudioSettingsMenu"]["mixerMainVolume"].get<double>(), -6.02, 0.01);
    EXPECT_EQ((*Named(second, "MenuManager"))["components"]["MenuManager"]["VehicleID"],
              0);  // a new run
}
