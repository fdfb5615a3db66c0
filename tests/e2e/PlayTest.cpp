#include <gtest/gtest.h>

#include <cmath>

#include "Run.h"

using namespace e2e;

namespace {
// The result points into the dump, so the dump has to outlive it; null means no object carries the
// tag.
const nlohmann::json* Player(const nlohmann::json& dump) {
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player") return &o;
    return nullptr;
}
}  // namespace

// Twenty seconds of throttle with the wheel turned part of the way: the van leaves the
// spawn point, turns, and its engine model climbs through the gears.
TEST(Play, ScriptedDriveMovesTurnsAndShiftsUp) {
    TempDir dir("play-drive");
    const std::string start = dir.File("start.json"), turned = dir.File("turned.json"),
                      mid = dir.File("mid.json"), end = dir.File("end.json");
    const std::string script = dir.File("drive.txt", "0.1 dump " + start +
                                                         "\n"
                                                         "0.5 key down Up\n"
                                                         "8.0 dump " +
                                                         mid +
                                                         "\n"
                                                         "3.0 key down Right\n"
                                                         "3.5 key up Right\n"
                                                         "4.5 dump " +
                                                         turned +
                                                         "\n"
                                                         "20.0 dump " +
                                                         end +
                                                         "\n"
                                                         "20.1 quit\n");
    // A seed whose traffic leaves this route clear (a crash now throws the van about).
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline",
                                "--fixed-dt", "0.0166667", "--seed", "2", "--script", script,
                                "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto s = ReadJson(start), t = ReadJson(turned), m = ReadJson(mid), e = ReadJson(end);
    const auto *p0 = Player(s), *pt = Player(t), *p1 = Player(m), *p2 = Player(e);
    ASSERT_TRUE(p0 && pt && p1 && p2);
    EXPECT_EQ((*p0)["path"], "Play/Van(Clone)");  // no VehicleID: the first vehicle

    auto dist = [](const nlohmann::json& a, const nlohmann::json& b) {
        double d = 0;
        for (int i = 0; i < 3; ++i)
            d += std::pow(a["position"][i].get<double>() - b["position"][i].get<double>(), 2);
        return std::sqrt(d);
    };
    EXPECT_GT(dist(*p0, *p2), 100.0);  // it drove
    auto yawDiff = std::fabs((*pt)["euler"][1].get<double>() - (*p0)["euler"][1].get<double>());
    yawDiff = std::min(yawDiff, 360.0 - yawDiff);
    EXPECT_GT(yawDiff, 5.0);  // it turned while the wheel was over
    const int gearStart = (*p0)["components"]["VehicleAudio"]["gear"].get<int>();
    const int gearMid = (*p1)["components"]["VehicleAudio"]["gear"].get<int>();
    EXPECT_LE(gearStart, 1);
    EXPECT_GE(gearMid, 2);  // climbed through the gears on the way up to speed
    for (auto& l : e["log"]) EXPECT_NE(l["level"], "error") << l["text"];
}
