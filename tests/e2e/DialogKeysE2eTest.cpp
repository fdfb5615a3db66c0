// A dialog over the drive owns the keys: what drives or walks behind it lets go, and a
// key held through it counts again only once pressed anew.
#include <gtest/gtest.h>

#include <cmath>

#include "Run.h"

using namespace e2e;

namespace {
double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d += std::pow(a["position"][i].get<double>() - b["position"][i].get<double>(), 2);
    return std::sqrt(d);
}
const nlohmann::json& Van(const nlohmann::json& dump) {
    static const nlohmann::json none;
    const nlohmann::json* o = FindObject(dump, "Play/Van(Clone)");
    return o ? *o : none;
}
double Speed(const nlohmann::json& dump) {
    return Van(dump)["components"]["VehicleAudio"]["Speed"].get<double>();
}
const nlohmann::json& Keys(const nlohmann::json& dump) {
    return (*FindObject(dump, "Play/Keyboard"))["components"]["KeyboardDriving"];
}

// Runs a script given as (time, event) lines with dumps named d0, d1...; returns the dumps.
std::vector<nlohmann::json> Play(const char* name, const std::vector<std::string>& lines,
                                 int dumps) {
    TempDir dir(name);
    std::string text;
    for (const auto& l : lines) {
        std::string line = l;
        if (const auto at = line.find("dump d"); at != std::string::npos)
            line = line.substr(0, at) + "dump " + dir.File(line.substr(at + 5) + ".json");
        text += line + "\n";
    }
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline",
                                "--fixed-dt", "0.0166667", "--seed", "1", "--script",
                                dir.File("s.txt", text), "--data-dir", dir.path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<nlohmann::json> out;
    for (int i = 0; i < dumps; ++i)
        out.push_back(ReadJson(dir.File("d" + std::to_string(i) + ".json")));
    return out;
}
}  // namespace

// Accelerating, the player opens the settings (P) and moves the selection with Down: the
// van comes to a stop behind the dialog instead of reversing; Up still held when it
// closes does nothing until it is pressed again.
TEST(DialogKeys, SettingsOverAHeldKeyHoldTheVanStill) {
    const auto d = Play("dialog-drive",
                        {"0.5 key down Up", "4.0 dump d0", "4.0 key down P", "4.05 key up P",
                         "4.3 key down Down", "4.35 key up Down", "4.6 key down Down",
                         "4.65 key up Down", "9.0 dump d1", "11.0 dump d2",
                         "11.1 key down Escape", "11.15 key up Escape", "13.0 dump d3",
                         "13.1 key up Up", "13.3 key down Up", "17.0 dump d4", "17.1 quit"},
                        5);
    ASSERT_EQ(d.size(), 5u);
    for (const auto& dump : d) ASSERT_FALSE(Van(dump).is_null());
    EXPECT_GT(Speed(d[0]), 10.0);  // km/h, under way when the dialog opens
    EXPECT_TRUE((*FindObject(d[1], "Play/CanvasShell/gameMenuPanel"))["active"].get<bool>());
    EXPECT_EQ(Keys(d[1])["accelAmount"].get<double>(), 0.0);
    EXPECT_EQ(Keys(d[1])["brakeAmount"].get<double>(), 1.0);  // offline: held still
    EXPECT_LT(Speed(d[1]), 1.0);
    EXPECT_LT(Distance(Van(d[1]), Van(d[2])), 0.05);  // no creeping back on the Downs
    // Closed, with Up still held from before: nothing drives, nothing brakes.
    EXPECT_FALSE((*FindObject(d[3], "Play/CanvasShell/gameMenuPanel"))["active"].get<bool>());
    EXPECT_EQ(Keys(d[3])["accelAmount"].get<double>(), 0.0);
    EXPECT_EQ(Keys(d[3])["brakeAmount"].get<double>(), 0.0);
    EXPECT_LT(Distance(Van(d[2]), Van(d[3])), 0.05);
    // Pressed anew, Up drives again.
    EXPECT_EQ(Keys(d[4])["accelAmount"].get<double>(), 1.0);
    EXPECT_GT(Speed(d[4]), 10.0);
}

// Walking, the player opens the teleport dialog (T) with Up held: the character stops.
TEST(DialogKeys, TeleportOverAWalkStopsTheCharacter) {
    const auto d = Play("dialog-walk",
                        {"1.0 key down F", "1.05 key up F", "1.5 key down Up", "2.5 dump d0",
                         "2.5 key down T", "2.55 key up T", "3.0 dump d1", "5.0 dump d2",
                         "5.1 quit"},
                        3);
    ASSERT_EQ(d.size(), 3u);
    const nlohmann::json *w0 = FindObject(d[0], "Play/Driver"), *w1 = FindObject(d[1], "Play/Driver"),
                         *w2 = FindObject(d[2], "Play/Driver");
    ASSERT_TRUE(w0 && w1 && w2);
    EXPECT_TRUE((*FindObject(d[1], "Play/CanvasShell/TeleportPanel"))["active"].get<bool>());
    EXPECT_LT(Distance(*w1, *w2), 0.1);  // standing behind the dialog
}

// The horn list, opened while driving, leaves the keys to the van until Tab moves into it;
// then the van holds still, and a tap on the screen gives the keys back.
TEST(DialogKeys, TheHornListTakesTheKeysOnlyOnceTabbedInto) {
    const auto d = Play("dialog-horns",
                        {"0.5 click TombolKlakson", "1.0 key down Up", "4.0 dump d0",
                         "4.0 key down Tab", "4.05 key up Tab", "8.0 dump d1", "8.1 quit"},
                        2);
    ASSERT_EQ(d.size(), 2u);
    ASSERT_FALSE(Van(d[0]).is_null());
    EXPECT_TRUE((*FindObject(d[0], "Play/CanvasOffline/PanelKontrol/HornPanel"))["active"]
                    .get<bool>());
    EXPECT_GT(Speed(d[0]), 10.0);  // driving with the list open
    EXPECT_EQ(Keys(d[1])["accelAmount"].get<double>(), 0.0);
    EXPECT_LT(Speed(d[1]), 1.0);  // held still once the keys went to the list
}
