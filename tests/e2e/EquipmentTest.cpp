// The vehicle's equipment from the driving screen, as a player presses it: lamps, the
// left signal then the hazard lights, the bell and an unlocked horn, checked in the
// state dump by the lamps' own flags and their glass.
#include <gtest/gtest.h>

#include "Run.h"

using namespace e2e;

namespace {
const nlohmann::json* Vehicle(const nlohmann::json& dump) {
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player") return &o;
    return nullptr;
}
bool Lit(const nlohmann::json& dump, const std::string& lamp) {
    const auto* o = FindObject(dump, "Play/Van(Clone)/Lamps/" + lamp);
    return o && (*o)["components"]["MeshRenderer"]["_EMISSION"] == true;
}
}  // namespace

TEST(Equipment, LampsSignalHazardBellAndHornFromTheDrivingScreen) {
    TempDir dir("equipment");
    std::vector<std::string> dumps;
    std::string script;
    auto at = [&](const char* time, const std::string& what) {
        script += std::string(time) + " " + what + "\n";
    };
    auto dump = [&](const char* time) {
        dumps.push_back(dir.File("d" + std::to_string(dumps.size()) + ".json"));
        at(time, "dump " + dumps.back());
    };
    dump("0.5");  // 0: as spawned
    at("1.0", "click TombolLampu");
    dump("1.1");  // 1: lamps on
    at("1.5", "click TombolSignalLeft");
    dump("1.6");  // 2: left lit
    at("2.0", "click TombolHazard");
    dump("2.1");                           // 3: both lit
    dump("2.45");                          // 4: both dark, half a blink later
    at("3.0", "key down N");               // the bell from the keyboard
    at("2.9", "click TombolKlakson");      // opens the horn panel
    at("3.1", "click TombolTeloletV3_2");  // the third V3 horn
    at("3.1", "click Bel (2)");            // the local pads
    at("3.1", "click HornTelolet4");
    dump("3.2");  // 5: horn sounding
    at("4.0", "key down L");
    dump("4.1");  // 6: lamps off again
    at("4.2", "key down K");
    dump("4.4");  // 7: the plain horn, held
    at("4.5", "key up K");
    dump("4.6");  // 8: let go
    at("4.7", "quit");
    const Result r =
        RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline", "--set",
                   "TeloletV3_v0_0=3", "--fixed-dt", "0.0166667", "--seed", "1", "--script",
                   dir.File("script.txt", script), "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<nlohmann::json> d;
    for (auto& p : dumps) d.push_back(ReadJson(p));
    auto lamp = [&](int i) { return (*Vehicle(d[i]))["components"]["VehicleLamp"]; };
    ASSERT_TRUE(Vehicle(d[0]));

    EXPECT_EQ(lamp(0)["isShowing"], false);
    EXPECT_FALSE(Lit(d[0], "HeadLamp") || Lit(d[0], "RearLamp"));
    EXPECT_EQ(lamp(1)["isShowing"], true);
    EXPECT_TRUE(Lit(d[1], "HeadLamp") && Lit(d[1], "RearLamp"));
    EXPECT_TRUE(FindObject(d[1], "Play/Van(Clone)/LampFlare")->at("active"));

    EXPECT_EQ(lamp(2)["isKiri"], true);
    EXPECT_TRUE(Lit(d[2], "TurnSignalLeft"));
    EXPECT_FALSE(Lit(d[2], "TurnSignalRight"));

    EXPECT_EQ(lamp(3)["isHazard"], true);
    EXPECT_EQ(lamp(3)["isKiri"], false);
    EXPECT_TRUE(Lit(d[3], "TurnSignalLeft") && Lit(d[3], "TurnSignalRight"));
    EXPECT_FALSE(Lit(d[4], "TurnSignalLeft") || Lit(d[4], "TurnSignalRight"));  // blinking
    const auto* panel = FindObject(d[3], "Play/CanvasOffline/PanelKontrol");
    ASSERT_TRUE(panel);
    EXPECT_EQ((*panel)["components"]["LampIndicator"]["IndRetingKiri"],
              true);  // the icons blink along

    const auto& horns = (*Vehicle(d[5]))["components"]["TeloletManager"];
    EXPECT_EQ(horns["teloletV3"], 6);
    EXPECT_EQ(horns["isPlaying"], true);
    const auto* hornPanel = FindObject(d[5], "Play/CanvasOffline/PanelKontrol/HornPanel");
    ASSERT_TRUE(hornPanel);
    EXPECT_EQ((*hornPanel)["components"]["BasuriControl"]["TeloletV3"], true);
    EXPECT_EQ((*hornPanel)["components"]["BasuriControl"]["Sirene"], false);
    EXPECT_EQ(FindObject(d[0], "Play/CanvasOffline/PanelKontrol/HornPanel")->at("active"), false);
    for (const char* pad : {"Basuri", "Telolet"}) {
        const auto* o =
            FindObject(d[5], std::string("Play/CanvasOffline/PanelKontrol/HornPanel/") + pad);
        ASSERT_TRUE(o) << pad;
        EXPECT_EQ((*o)["components"]["AudioSource"]["isPlaying"], true) << pad;
    }

    EXPECT_EQ((*Vehicle(d[7]))["components"]["TeloletManager"]["klakson"], true);
    EXPECT_EQ((*Vehicle(d[8]))["components"]["TeloletManager"]["klakson"], false);

    EXPECT_EQ(lamp(6)["isShowing"], false);
    EXPECT_EQ(lamp(6)["isHazard"], true);  // still blinking
    EXPECT_FALSE(Lit(d[6], "HeadLamp"));
    for (auto& l : d.back()["log"]) EXPECT_EQ(l["level"], "info") << l["text"];
}
