#include <gtest/gtest.h>

#include "Run.h"
#include "kemudi/Version.h"
#include "net/protocol/Protocol.h"

using namespace e2e;

TEST(Cli, BadInputGivesOneClearLineAndExitCode2) {
    TempDir dir("cli-bad");
    const std::string badScript = dir.File("bad.txt", "0.0 key sideways Up\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--no-such-flag"}, "--no-such-flag"},
        {{"--headless", "--scene", "Nowhere"}, "unknown scene 'Nowhere'"},
        {{"--headless", "--script", (dir.path / "missing.txt").string()}, "cannot read script"},
        {{"--headless", "--script", badScript}, "line 1:"},
        {{"--headless", "--set", "novalue"}, "--set expects KEY=VALUE"},
        {{"--headless", "--fixed-dt", "-1"}, "--fixed-dt"},
        {{"--headless", "--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--headless", "--frames", "-5"}, "must be 0 or more"},
        {{"--headless", "--theme", (dir.path / "missing.txt").string()}, "--theme: cannot read"},
        {{"--headless", "--theme", dir.File("theme.txt", "MainColor = #12\n")}, "line 1:"},
        {{"--headless", "--script", dir.File("key.txt", "0.0 key down Upp\n")},
         "line 1: unknown key 'Upp'"},
        {{"--headless", "--server", "nohost"}, "bad --server address 'nohost' (want HOST:PORT)"},
        {{"--headless", "--server", "nohost:"}, "bad --server address"},
        {{"--headless", "--server", "nohost:99999"}, "bad --server address"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--data-dir", dir.path.string()});
        const Result r = RunKemudi(args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_LT(r.output.size(), 200u) << r.output;
    }
}

// Both programs say which build they are and which protocol they speak, and nothing else.
TEST(Cli, VersionNamesTheBuildAndTheProtocol) {
    const std::string tail = std::string(" ") + kemudi::kVersion + " (protocol " +
                             std::to_string(kemudi::net::kProtocolVersion) + ")\n";
    const Result game = e2e::Run(KEMUDI_BIN, {"--version"});
    EXPECT_EQ(game.exitCode, 0);
    EXPECT_EQ(game.output, "kemudi" + tail);
    const Result rooms = e2e::Run(KEMUDI_ROOMS_BIN, {"--version"});
    EXPECT_EQ(rooms.exitCode, 0);
    EXPECT_EQ(rooms.output, "kemudi-rooms" + tail);
}

// The settings file the server's package installs is read, a flag wins over it, and a key
// it does not know is refused instead of silently keeping the default.
TEST(Cli, RoomServerReadsItsSettingsFile) {
    TempDir dir("cli-conf");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--config", KEMUDI_SOURCE_DIR "/packaging/kemudi-rooms.conf", "--max-players", "0"},
         "max-players must be"},
        {{"--config", dir.File("a.conf", "max-players = 0\n")}, "max-players must be"},
        // A bad flag too, so a server that took the file would still stop at once.
        {{"--config", dir.File("b.conf", "max-playrs = 3\n"), "--max-players", "0"}, "max-playrs"},
        {{"--config", (dir.path / "missing.conf").string()}, "missing.conf"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--data-dir", (dir.path / "data").string()});
        const Result r = e2e::Run(KEMUDI_ROOMS_BIN, args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "data")) << r.output;
    }
}

TEST(Cli, ARefusedCommandLineStoresNothing) {
    TempDir dir("cli-refused");
    const std::string data = dir.path.string(), dump = dir.File("d.json");
    // Stores a number first, which gives the later runs a value to keep and a type that "abc" does
    // not fit.
    ASSERT_EQ(RunKemudi({"--headless", "--frames", "1", "--set", "Jumlah=2", "--data-dir", data})
                  .exitCode,
              0);
    // The setting comes before the bad scene on the command line, so it must not be stored until
    // the whole line has been accepted.
    const Result scene = RunKemudi({"--headless", "--frames", "3", "--set", "Controller=Junk",
                                    "--scene", "Nope", "--data-dir", data});
    EXPECT_EQ(scene.exitCode, 2) << scene.output;
    const Result type =
        RunKemudi({"--headless", "--frames", "1", "--set", "Jumlah=abc", "--data-dir", data});
    EXPECT_EQ(type.exitCode, 2) << type.output;
    EXPECT_NE(type.output.find("Jumlah"), std::string::npos) << type.output;
    // An accepted run without --set, so its dump shows what the two refused runs left in the
    // store.
    ASSERT_EQ(RunKemudi({"--headless", "--frames", "1", "--dump-state", dump, "--data-dir", data})
                  .exitCode,
              0);
    const auto prefs = ReadJson(dump)["prefs"];
    // Fails only if the junk value was kept; a missing key or some other value is fine.
    EXPECT_FALSE(prefs.contains("Controller") && prefs["Controller"] == "Junk");
    EXPECT_EQ(prefs["Jumlah"], 2);
}

TEST(Cli, AHeadlessScriptWithoutQuitEndsAMinuteAfterItsLastEvent) {
    TempDir dir("cli-end");
    const std::string dump = dir.File("d.json");
    // With no event at all the minute counts from time 0, so the run should end near 60 s, after
    // about 600 frames of 0.1 s.
    const std::string script = dir.File("s.txt", "# nothing but a comment\n");
    const Result r = RunKemudi({"--headless", "--fixed-dt", "0.1", "--script", script,
                                "--dump-state", dump, "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The tolerance of 0.2 s allows two frames either way.
    EXPECT_NEAR(ReadJson(dump)["time"].get<double>(), 60.0, 0.2);
}

TEST(Cli, ScriptedHeadlessRunDumpsStateAndKeepsSettings) {
    TempDir dir("cli-run");
    const std::string mid = dir.File("mid.json"), end = dir.File("end.json");
    // Comments are accepted both on a line of their own and after a command. The key is pressed
    // but never released before the quit.
    const std::string script = dir.File("s.txt",
                                        "# a comment line\n"
                                        "0.5 key down Up   # held from half a second\n"
                                        "1.0 dump " +
                                            mid +
                                            "\n"
                                            "2.0 quit\n");
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--fixed-dt", "0.02", "--script",
                                script, "--set", "GameType=Offline", "--set", "VehicleID=2",
                                "--set", "farClip=450.5", "--set", "Nama=a\xff\xc3\xa9",
                                "--dump-state", end, "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto m = ReadJson(mid), e = ReadJson(end);
    ASSERT_FALSE(m.is_discarded());
    ASSERT_FALSE(e.is_discarded());
    // The dump at 1.0 s falls on frame 50, as 1.0 / 0.02 = 50.
    EXPECT_EQ(m["frame"], 50);
    EXPECT_EQ(e["frame"], 100);  // quit at 2.0 s of 0.02 s frames
    EXPECT_NEAR(e["time"].get<double>(), 2.0, 1e-3);
    EXPECT_FALSE(e["scene"].get<std::string>().empty());
    EXPECT_EQ(e["prefs"]["GameType"], "Offline");
    // Settings arrive as text but are kept by type: 2 comes back as a number, not as the string
    // "2".
    EXPECT_EQ(e["prefs"]["VehicleID"], 2);
    EXPECT_NEAR(e["prefs"]["farClip"].get<double>(), 450.5, 1e-4);
    // The byte 0xFF cannot occur in UTF-8 and would make the JSON invalid, so it becomes the four
    // characters \xff, while the two bytes C3 A9 form a valid character and stay.
    EXPECT_EQ(e["prefs"]["Nama"],
              "a\\xff\xc3\xa9");  // a stray byte is written escaped, UTF-8 as it is
    for (const char* key : {"frame", "time", "scene", "objects", "prefs", "log"})
        EXPECT_TRUE(e.contains(key)) << key;

    // The settings were written to the data folder and are there on the next start.
    const Result again = RunKemudi({"--headless", "--scene", "Play", "--frames", "1",
                                    "--dump-state", end, "--data-dir", dir.path.string()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // This run passed no --set and has overwritten end.json, so the 2 can only come from the data
    // folder.
    EXPECT_EQ(ReadJson(end)["prefs"]["VehicleID"], 2);
}
