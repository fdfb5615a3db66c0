#include <gtest/gtest.h>

#include "Run.h"

using namespace e2e;

// As a new player would: from the spawn, turn left into the mud field and drive through
// it for a few seconds; the wheels throw mud and the body gets dirty.
TEST(Play, DrivingThroughTheMudFieldDirtiesTheVan) {
    TempDir dir("play-mud");
    const std::string muddy = dir.File("muddy.json");
    const std::string script = dir.File("mud.txt",
                                        "0.2 key down Up\n"
                                        "1.5 key down Left\n"
                                        "3.2 key up Left\n"
                                        "4.7 dump " +
                                            muddy +
                                            "\n"
                                            "4.8 quit\n");
    const Result r = RunKemudi({"--headless", "--scene", "Play", "--set", "GameType=Offline",
                                "--set", "Controller=Arrow", "--fixed-dt", "0.02", "--seed", "1",
                                "--script", script, "--data-dir", dir.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto d = ReadJson(muddy);
    const nlohmann::json* van = FindObject(d, "Play/Van(Clone)");
    ASSERT_TRUE(van);
    EXPECT_GT((*van)["components"]["MudController"]["mudAmount"].get<double>(), 0.1);
    EXPECT_TRUE((*van)["components"]["VehicleMud"]["throwing"].get<bool>());
    const nlohmann::json* body = FindObject(d, "Play/Van(Clone)/Model/MeshBody");
    ASSERT_TRUE(body);
    EXPECT_GT((*body)["components"]["MeshRenderer"]["_MudAmount"].get<double>(), 0.1);
}
