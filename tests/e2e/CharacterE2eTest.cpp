#include <gtest/gtest.h>

#include <cmath>

#include "Run.h"

using namespace e2e;

namespace {
// The driver of the player's van, wherever it stands.
const nlohmann::json* DriverIn(const nlohmann::json& dump) {
    // The result points into the dump passed in, so that dump must outlive it; null means that no
    // object carries the component.
    for (auto& o : dump["objects"])
        if (o["components"].contains("CharacterManager")) return &o;
    return nullptr;
}
// Straight-line distance over all three axes, so a difference in height counts as well.
double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d += std::pow(a["position"][i].get<double>() - b["position"][i].get<double>(), 2);
    return std::sqrt(d);
}
}  // namespace

// Out of the van, three seconds' walk, a dance, back to the driver's door and in.
TEST(Play, WalkDanceAndGetBackIn) {
    TempDir dir("play-walk");
    const std::string out = dir.File("out.json"), walked = dir.File("walked.json"),
                      dancing = dir.File("dancing.json"), back = dir.File("back.json"),
                      in = dir.File("in.json");
    const std::string script = dir.File("walk.txt",
                                        "1.0 click TombolWalk\n"
                                        "1.2 dump " +
                                            out +
                                            "\n"
                                            // Back first: the lane's traffic, which
                                            // passes the van now, stops short of the
                                            // walker instead of between them and the door.
                                            "1.5 axis VerticalJoystick -1\n"
                                            "4.5 axis VerticalJoystick 0\n"
                                            "4.6 dump " +
                                            walked +
                                            "\n"
                                            "4.7 click TombolDancing\n"
                                            "6.0 dump " +
                                            dancing +
                                            "\n"
                                            "6.1 axis VerticalJoystick 1\n"
                                            "9.3 axis VerticalJoystick 0\n"
                                            "10.0 dump " +
                                            back +
                                            "\n"
                                            "10.2 click TombolRide\n"
                                            "11.0 dump " +
                                            in +
                                            "\n"
                                            "11.1 quit\n");
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline",
                                "--fixed-dt", "0.0166667", "--seed", "1", "--script", script,
                                "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto o = ReadJson(out), w = ReadJson(walked), d = ReadJson(dancing), b = ReadJson(back),
               i = ReadJson(in);
    const auto *po = DriverIn(o), *pw = DriverIn(w), *pd = DriverIn(d), *pb = DriverIn(b),
               *pi = DriverIn(i);
    ASSERT_TRUE(po && pw && pd && pb && pi);
    auto manager = [](const nlohmann::json* p) { return (*p)["components"]["CharacterManager"]; };
    EXPECT_EQ((*po)["path"], "Play/Driver");  // free of the van
    EXPECT_EQ((*po)["tag"], "Player");
    EXPECT_FALSE(manager(po)["Driving"].get<bool>());
    EXPECT_TRUE(manager(po)["SensorButtonDriving"].get<bool>());  // it stands at the door
    EXPECT_GT(Distance(*po, *pw), 8.0);                           // about 4 m/s for 3 s
    EXPECT_FALSE(manager(pw)["SensorButtonDriving"].get<bool>());
    EXPECT_EQ((*pd)["components"]["Animator"]["state"], "Dance 1");
    EXPECT_LT(Distance(*po, *pb), 2.5);
    EXPECT_TRUE(manager(pb)["SensorButtonDriving"].get<bool>());
    EXPECT_EQ((*pi)["path"], "Play/Van(Clone)/Driver");  // seated again
    EXPECT_TRUE(manager(pi)["Driving"].get<bool>());
    EXPECT_EQ((*pi)["components"]["Animator"]["state"], "Drive");
    auto shown = [](const nlohmann::json& dump, const char* path) {
        const nlohmann::json* o = FindObject(dump, path);
        return o && (*o)["active"].get<bool>();
    };
    EXPECT_FALSE(shown(o, "Play/CanvasShell/Minimap"));  // no map while walking
    EXPECT_TRUE(shown(o, "Play/CanvasOffline/CharacterController"));
    EXPECT_TRUE(shown(i, "Play/CanvasShell/Minimap"));
    EXPECT_TRUE(shown(i, "Play/CanvasOffline/PanelKontrol"));  // 0.8 s after getting in
    for (auto& l : i["log"]) EXPECT_NE(l["level"], "error") << l["text"];
}
