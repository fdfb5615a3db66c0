// Two runs of the Play scene with its traffic, the same seed and the same script, must
// end in the same state: every object's pose, every body's velocity, the traffic, the
// engine model. A different seed must not (or the check would prove nothing).
#include <gtest/gtest.h>

#include "Run.h"

using namespace e2e;

namespace {
// Throttle, a turn each way, a stop and a short reverse over sixty simulated seconds,
// with a look at the first second on the way.
std::string Drive(const std::string& early, bool whole) {
    std::string s = "0.5 key down Up\n1.0 dump " + early + "\n";
    if (!whole) return s + "1.0 quit\n";
    return s +
           "6.0 key down Right\n"
           "7.5 key up Right\n"
           "18.0 key up Up\n"
           "18.0 key down Down\n"
           "24.0 key up Down\n"
           "25.0 key down Up\n"
           "38.0 key down Left\n"
           "39.5 key up Left\n"
           "60.0 quit\n";
}

struct PlayRun {
    nlohmann::json early, end;
};

PlayRun RunPlay(const TempDir& dir, const std::string& name, const std::string& seed,
                bool whole = true) {
    const std::string early = dir.File(name + "-early.json"), end = dir.File(name + ".json");
    const Result r =
        RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline", "--fixed-dt",
                   "0.02", "--seed", seed, "--script", dir.File(name + ".txt", Drive(early, whole)),
                   "--data-dir", (dir.path / name).string(), "--dump-state", end});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    PlayRun run{ReadJson(early), ReadJson(end)};
    for (auto* dump : {&run.early, &run.end})  // wall-clock costs are no part of the play
        if (dump->contains("render"))
            for (const char* key : {"frameMs", "drawMs"}) (*dump)["render"].erase(key);
    return run;
}

// Where two documents first differ ("" when they are the same), for a readable failure.
std::string FirstDifference(const nlohmann::json& a, const nlohmann::json& b,
                            const std::string& at = "") {
    if (a.type() != b.type()) return at + " (" + a.type_name() + " vs " + b.type_name() + ")";
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return at + "/" + it.key() + " (only in the first)";
            if (auto d = FirstDifference(*it, b[it.key()], at + "/" + it.key()); !d.empty())
                return d;
        }
        return a.size() == b.size() ? "" : at + " (keys only in the second)";
    }
    if (a.is_array()) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (auto d = FirstDifference(a[i], b[i], at + "/" + std::to_string(i)); !d.empty())
                return d;
        return a.size() == b.size() ? ""
                                    : at + " (" + std::to_string(a.size()) + " vs " +
                                          std::to_string(b.size()) + " items)";
    }
    return a == b ? "" : at + " (" + a.dump() + " vs " + b.dump() + ")";
}

int TrafficCars(const nlohmann::json& dump) {
    int n = 0;
    for (auto& o : dump["objects"]) n += o["components"].contains("CarAIController");
    return n;
}
}  // namespace

TEST(Determinism, SameSeedAndScriptGiveTheSameSixtySecondsOfPlay) {
    TempDir dir("determinism");
    const PlayRun first = RunPlay(dir, "first", "7"), second = RunPlay(dir, "second", "7");
    ASSERT_FALSE(first.end.is_discarded());
    ASSERT_FALSE(second.end.is_discarded());
    EXPECT_NEAR(first.end["time"].get<double>(), 60.0, 1e-3);
    ASSERT_GT(TrafficCars(first.end), 5);  // the traffic is part of what is compared
    EXPECT_EQ(FirstDifference(first.early, second.early), "");
    EXPECT_EQ(FirstDifference(first.end, second.end), "");

    // Another seed: the same first second of input, other traffic.
    const PlayRun other = RunPlay(dir, "other", "8", false);
    ASSERT_FALSE(other.early.is_discarded());
    EXPECT_NE(FirstDifference(first.early["objects"], other.early["objects"]), "");
}
