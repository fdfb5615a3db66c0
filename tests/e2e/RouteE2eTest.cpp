// A bus driver's job as a script plays it: the angkot's route from the command line, two
// stops served by teleporting into their zones and opening the passenger door, people
// getting on and off seen in the state dump, fares earned; free roam stays the default.
#include <gtest/gtest.h>

#include "Run.h"

using namespace e2e;

namespace {
const nlohmann::json* Vehicle(const nlohmann::json& dump) {
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player" && o["components"].contains("RouteVehicle")) return &o;
    return nullptr;
}
}  // namespace

TEST(Route, AScriptedRunServesTwoStops) {
    TempDir dir("route");
    const std::string first = dir.File("first.json"), second = dir.File("second.json");
    const std::string script =
        "0.5 teleport Pasar Lama\n"
        "1.0 click BukaPintuKiri\n"
        "17.0 dump " +
        first +
        "\n"
        "17.1 click BukaPintuKiri\n"
        "18.0 teleport gang mawar\n"  // names are not case-minded
        "18.5 click BukaPintuKiri\n"
        "36.0 dump " +
        second +
        "\n"
        "36.1 quit\n";
    const Result r =
        RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline", "--set",
                   "Route=Angkot Pasar", "--fixed-dt", "0.0166667", "--seed", "1", "--script",
                   dir.File("script.txt", script), "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("no place"), std::string::npos) << r.output;
    const auto a = ReadJson(first), b = ReadJson(second);
    const auto& ra = a["route"];
    const auto& rb = b["route"];
    ASSERT_EQ(ra["name"], "Angkot Pasar") << ra.dump();
    EXPECT_EQ(ra["available"], nlohmann::json::array({"Angkot Pasar"}));
    EXPECT_EQ(ra["stops"].size(), 8u);
    EXPECT_EQ(ra["stops"][0], "Pasar Lama");
    EXPECT_EQ(ra["capacity"], 10);

    // The first stop: everyone waiting got on, each paying the full fare.
    EXPECT_EQ(ra["next"], 0);
    EXPECT_GT(ra["boarded"].get<int>(), 0);
    EXPECT_EQ(ra["waiting"], 0);
    EXPECT_EQ(ra["onBoard"], ra["boarded"]);
    EXPECT_EQ(ra["earnings"].get<int>(), 4000 * ra["boarded"].get<int>());
    EXPECT_FLOAT_EQ(ra["comfort"].get<float>(), 1.0f);
    EXPECT_EQ(ra["finished"], false);

    // The second: someone got off, more got on, up to the angkot's ten seats.
    EXPECT_EQ(rb["next"], 1);
    EXPECT_GT(rb["alighted"].get<int>(), 0);
    EXPECT_GT(rb["boarded"].get<int>(), ra["boarded"].get<int>());
    EXPECT_EQ(rb["onBoard"].get<int>(), rb["boarded"].get<int>() - rb["alighted"].get<int>());
    EXPECT_LE(rb["onBoard"].get<int>(), 10);
    EXPECT_GT(rb["earnings"].get<int>(), ra["earnings"].get<int>());

    // The vehicle shows the route on its sign and carries the count.
    const auto* v = Vehicle(b);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["components"]["RouteVehicle"]["signText"], "01 ANGKOT PASAR");
    EXPECT_EQ((*v)["components"]["RouteVehicle"]["onBoard"], rb["onBoard"]);
}

TEST(Route, FreeRoamIsTheDefaultAndTheDumpSaysWhatCouldBeDriven) {
    TempDir dir("route-free");
    const std::string dump = dir.File("d.json");
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline",
                                "--set", "VehicleID=2", "--frames", "30", "--dump-state", dump,
                                "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto d = ReadJson(dump);
    EXPECT_EQ(d["route"], nlohmann::json({{"available", {"Antar Kota"}}}));
}

TEST(Route, TheOfflinePathsRouteChoiceStartsTheDriveOnIt) {
    TempDir dir("route-menu");
    const std::string menu = dir.File("menu.json"), play = dir.File("play.json");
    const std::string script =
        "9.5 click ConsentDecline\n"
        "10.0 click TombolMain\n"
        "11.0 click TombolRute\n"
        "11.5 dump " +
        menu +
        "\n"
        "12.0 click TombolPlay\n"
        "20.0 dump " +
        play +
        "\n"
        "20.1 quit\n";
    const Result r = RunKemudi({"--headless", "--fixed-dt", "0.0166667", "--seed", "1", "--script",
                                dir.File("script.txt", script), "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto m = ReadJson(menu), p = ReadJson(play);
    EXPECT_EQ(m["prefs"]["Route"], "Angkot Pasar");
    const auto* label = FindObject(m, "Menu/CanvasMenu/scenePanel/TombolRute/Text");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["components"]["Text"]["text"], "Rute: Angkot Pasar");
    EXPECT_EQ(p["scene"], "Play");
    EXPECT_EQ(p["route"]["name"], "Angkot Pasar") << p["route"].dump();
}

TEST(Route, MoreWaitInTheRushHoursThanAtNight) {
    TempDir dir("route-hours");
    std::vector<int> waiting;
    for (const char* time : {"0", "1", "3"}) {  // morning, noon, night
        const std::string dump = dir.File(std::string("d") + time + ".json");
        const Result r =
            RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline", "--set",
                       "Route=1", "--set", std::string("TimeOfDay=") + time, "--seed", "1",
                       "--frames", "30", "--dump-state", dump, "--data-dir", dir.path.string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        waiting.push_back(ReadJson(dump)["route"]["waiting"].get<int>());
    }
    EXPECT_GT(waiting[0], waiting[1]);
    EXPECT_GT(waiting[1], waiting[2]);
}

TEST(Route, TheEndOfARouteKeepsItsBestRun) {
    TempDir dir("route-best");
    const char* stops[] = {"Pasar Lama", "Gang Mawar", "Sekolah Dasar", "Taman Kota",
                           "Kantor Pos", "Lapangan",   "Simpang Barat", "Masjid Raya"};
    auto run = [&](const std::vector<int>& served, const std::string& dump) {
        std::ostringstream s;
        double t = 1.0;
        for (int i : served) {
            s << t << " teleport " << stops[i] << "\n"
              << t + 0.5 << " click BukaPintuKiri\n"
              << t + 30.0 << " click BukaPintuKiri\n";  // time for a full angkot to change
            t += 31.0;
        }
        s << t << " dump " << dump << "\n" << t + 0.1 << " quit\n";
        const Result r =
            RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline", "--set",
                       "Route=1", "--fixed-dt", "0.02", "--seed", "3", "--script",
                       dir.File("script.txt", s.str()), "--data-dir", dir.path.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReadJson(dump);
    };
    const auto full = run({0, 1, 2, 3, 4, 5, 6, 7}, dir.File("full.json"));
    ASSERT_EQ(full["route"]["finished"], true) << full["route"].dump();
    EXPECT_EQ(full["route"]["onBoard"], 0);  // everyone got off at the end
    auto best = nlohmann::json::parse(full["prefs"]["RuteTerbaik1"].get<std::string>());
    EXPECT_EQ(best["served"], 8);
    EXPECT_EQ(best["skipped"], 0);
    EXPECT_EQ(best["passengers"], full["route"]["boarded"]);
    EXPECT_EQ(best["earnings"], full["route"]["earnings"]);
    EXPECT_EQ(full["prefs"]["RuteSelesai"], 1);

    // A worse run (straight from the first stop to the last) leaves the best as it was.
    const auto worse = run({0, 7}, dir.File("worse.json"));
    ASSERT_EQ(worse["route"]["finished"], true) << worse["route"].dump();
    EXPECT_LT(worse["route"]["earnings"].get<int>(), full["route"]["earnings"].get<int>());
    EXPECT_EQ(nlohmann::json::parse(worse["prefs"]["RuteTerbaik1"].get<std::string>()), best);
    EXPECT_EQ(worse["prefs"]["RuteSelesai"], 2);
}

TEST(Route, RunningARedLightCostsAndAGreenOneDoesNot) {
    TempDir dir("route-lights");
    // East from Terminal Kota through the crossing ahead: its east-bound lamps are red
    // for the first ten seconds of the cycle and green from 13 s to 23 s.
    auto run = [&](double start) {
        const std::string dump = dir.File("d.json");
        std::ostringstream s;
        s << start << " teleport Terminal Kota\n"
          << start + 0.5 << " key down Up\n"
          << start + 8.0 << " key up Up\n"
          << start + 9.0 << " dump " << dump << "\n"
          << start + 9.1 << " quit\n";
        const Result r = RunKemudi(
            {"--headless", "--scene", "Play", "--set", "GameType=Offline", "--set", "VehicleID=1",
             "--set", "Route=Kota", "--fixed-dt", "0.02", "--seed", "1", "--script",
             dir.File("script.txt", s.str()), "--data-dir", dir.path.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return std::make_pair(ReadJson(dump)["route"], r.output);
    };
    const auto [red, redLog] = run(0.5);
    const auto [green, greenLog] = run(13.0);
    EXPECT_NE(redLog.find("lampu merah"), std::string::npos) << red.dump();
    EXPECT_EQ(greenLog.find("lampu merah"), std::string::npos) << green.dump();
    EXPECT_EQ(red["next"], 1);  // both drove off past the first stop
    EXPECT_EQ(green["next"], 1);
    EXPECT_EQ(green["earnings"].get<int>() - red["earnings"].get<int>(), 5000);
}
