// Two game processes in one room of a real room server on loopback: each sees the
// other's vehicle, the driver's remote copy follows its stream, and the arrival
// announcement travels through the master client to both.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <future>
#include <regex>

#include "Run.h"

extern char** environ;

using namespace e2e;

namespace {

// kemudi-rooms on a port the system picks, stopped (and waited for) when it goes.
class RoomServer {
public:
    explicit RoomServer(const std::vector<std::string>& extra) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> args = {KEMUDI_ROOMS_BIN, "--bind", "127.0.0.1", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid_, KEMUDI_ROOMS_BIN, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~RoomServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                ::usleep(10000);
            }
        }
        if (out_ >= 0) ::close(out_);
    }

    // The port from the server's "listening on" line; 0 when it does not come in time.
    int WaitForPort(std::chrono::seconds limit) {
        const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (out_ >= 0) {
            std::smatch m;
            if (std::regex_search(output, m, listening)) return std::stoi(m[1]);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return 0;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
            char buf[1024];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return 0;
            output.append(buf, static_cast<size_t>(n));
        }
        return 0;
    }

    // Whatever the server has written since, without waiting (for failure messages).
    const std::string& Log() {
        pollfd p{out_, POLLIN, 0};
        char buf[4096];
        while (out_ >= 0 && ::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<size_t>(n));
        }
        return output;
    }

    std::string output;

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

struct Seat {
    std::string nick;
    std::vector<nlohmann::json> dumps;  // in game-time order
    Result result;
};

const nlohmann::json* Find(const nlohmann::json& dump, const std::string& path) { return FindObject(dump, path); }

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(d);
}

std::vector<const nlohmann::json*> Vehicles(const nlohmann::json& dump) {
    std::vector<const nlohmann::json*> out;
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player" && o["active"] == true) out.push_back(&o);
    return out;
}

// The latest dump in which both players were in the room.
const nlohmann::json* Together(const Seat& s) {
    const nlohmann::json* found = nullptr;
    for (auto& d : s.dumps)
        if (d.contains("net") && d["net"]["state"] == "Joined" && d["net"]["players"] == 2) found = &d;
    return found;
}

const nlohmann::json* VehicleOf(const nlohmann::json& dump, int owner) {
    for (auto* v : Vehicles(dump))
        if ((*v)["components"]["NetworkView"]["owner"] == owner) return v;
    return nullptr;
}

}  // namespace

TEST(Online, TwoGamesShareARoomAndSeeEachOthersVehiclesStreamsAndCalls) {
    // The games run many times faster than real time (fixed steps, no window), so their
    // ten stream packets per game second arrive far above the real-time rate limit.
    RoomServer server({"--rate", "100000", "--burst", "100000", "--byte-rate", "100000000", "--byte-burst",
                       "100000000"});
    const int port = server.WaitForPort(std::chrono::seconds(20));
    ASSERT_GT(port, 0) << server.output;

    TempDir dir("online");
    // Each game plays five minutes of game time (a few seconds here), dumping every
    // half minute, so the two overlap in the room by a wide margin whichever starts
    // first. The driver drives off, brakes and then stands still.
    constexpr int kDumps = 10;
    auto script = [&](const std::string& who, bool drive) {
        std::string s = drive ? "0.5 key down Up\n6.0 key up Up\n6.0 key down Space\n" : "";
        for (int i = 1; i <= kDumps; ++i) s += std::to_string(i * 30) + ".0 dump " + dir.File(who + std::to_string(i) + ".json") + "\n";
        s += std::to_string(kDumps * 30) + ".5 quit\n";
        return dir.File(who + ".txt", s);
    };
    Seat driver{"Andi", {}, {}}, watcher{"Budi", {}, {}};
    auto run = [&](Seat& seat, bool drive) {
        const std::string data = (dir.path / seat.nick).string();
        seat.result = RunKemudi({"--headless", "--server", "127.0.0.1:" + std::to_string(port), "--set", "GameType=Online",
                                 "--set", "Username=" + seat.nick, "--scene", "Play", "--fixed-dt", "0.0166667",
                                 "--frames", "30000", "--script", script(seat.nick, drive), "--data-dir", data});
        for (int i = 1; i <= kDumps; ++i) seat.dumps.push_back(ReadJson(dir.File(seat.nick + std::to_string(i) + ".json")));
    };
    auto a = std::async(std::launch::async, run, std::ref(driver), true);
    auto b = std::async(std::launch::async, run, std::ref(watcher), false);
    a.get();
    b.get();
    ASSERT_EQ(driver.result.exitCode, 0) << driver.result.output;
    ASSERT_EQ(watcher.result.exitCode, 0) << watcher.result.output;

    const nlohmann::json* ad = Together(driver);
    const nlohmann::json* bd = Together(watcher);
    ASSERT_TRUE(ad && bd) << "never in the room together\n" << server.Log();
    const auto& an = (*ad)["net"];
    const auto& bn = (*bd)["net"];
    EXPECT_EQ(an["room"], bn["room"]);
    EXPECT_FALSE(an["room"].get<std::string>().empty());
    const int aActor = an["actor"], bActor = bn["actor"];
    EXPECT_NE(aActor, bActor);
    EXPECT_GT(aActor, 0);
    EXPECT_GT(bActor, 0);

    // Each sees two vehicles: its own and the other's copy.
    for (auto [dump, me, other] : {std::tuple{ad, aActor, bActor}, std::tuple{bd, bActor, aActor}}) {
        EXPECT_EQ(Vehicles(*dump).size(), 2u);
        const auto* own = VehicleOf(*dump, me);
        const auto* copy = VehicleOf(*dump, other);
        ASSERT_TRUE(own && copy);
        EXPECT_EQ((*own)["components"]["NetworkView"]["isMine"], true);
        EXPECT_EQ((*copy)["components"]["NetworkView"]["isMine"], false);
        EXPECT_GT((*copy)["components"]["VehicleNetwork"]["received"].get<int>(), 0);
        EXPECT_EQ((*copy)["components"]["VehicleNetwork"]["refused"], 0);
    }

    // The driver's copy on the watcher's screen left the spawn point and stands where
    // the driver has it; the watcher's copy on the driver's screen stayed at its point.
    auto spawnPoint = [](const nlohmann::json& dump, int actor) {
        return Find(dump, "Play/World/Points/OnlineSpawnPoints/SpawnPoint_" + std::to_string(actor % 10));
    };
    const auto* driverSpawn = spawnPoint(*bd, aActor);
    ASSERT_TRUE(driverSpawn);
    const auto* driverCopy = VehicleOf(*bd, aActor);
    const auto* driverOwn = VehicleOf(*ad, aActor);
    EXPECT_GT(Distance((*driverCopy)["position"], (*driverSpawn)["position"]), 10.0);
    EXPECT_LT(Distance((*driverCopy)["position"], (*driverOwn)["position"]), 2.0);
    const auto* watcherSpawn = spawnPoint(*ad, bActor);
    ASSERT_TRUE(watcherSpawn);
    EXPECT_LT(Distance((*VehicleOf(*ad, bActor))["position"], (*watcherSpawn)["position"]), 2.0);

    // Each arrival goes to the master client and comes back relayed to everyone, in the
    // order the master took them: which of the two comes last depends on which game
    // announced itself first, but both show the same one.
    std::string shown;
    for (auto* dump : {ad, bd}) {
        const nlohmann::json* chat = Find(*dump, "Play/CanvasOnline/RoomPanel");
        ASSERT_TRUE(chat);
        const std::string arrival = (*chat)["components"]["ChatManager"]["TextPlayer"];
        EXPECT_TRUE(arrival == "<color=#00FF00>New Driver:</color><color=#ffffffff>" + driver.nick + "</color>\n" ||
                    arrival == "<color=#00FF00>New Driver:</color><color=#ffffffff>" + watcher.nick + "</color>\n")
            << arrival;
        if (shown.empty()) shown = arrival;
        EXPECT_EQ(arrival, shown);
        for (auto& line : (*dump)["log"]) EXPECT_NE(line["level"], "error") << line["text"];
    }
}
