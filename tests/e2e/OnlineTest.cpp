// Three game processes and a real room server on loopback, each game paced to the clock
// and driven through its lobby by clicks: a protected room, a wrong and a right password,
// a filtered chat line seen by all, a late joiner that finds everyone where they are, and
// a kick by the master client.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <regex>
#include <sstream>

#include "Run.h"
#include "engine/render/Texture.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/TextureHelper.h"
#include "game/customization/VehicleMod.h"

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
        if (posix_spawn(&pid_, KEMUDI_ROOMS_BIN, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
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
    std::string script;
    std::map<std::string, nlohmann::json> dumps;  // by name
    Result result;
};

const nlohmann::json* Find(const nlohmann::json& dump, const std::string& path) {
    return FindObject(dump, path);
}

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(d);
}

std::vector<const nlohmann::json*> Vehicles(const nlohmann::json& dump) {
    std::vector<const nlohmann::json*> out;
    for (auto& o : dump["objects"])
        if (o["tag"] == "Player" && o["active"] == true &&
            o["components"].contains("VehicleNetwork"))
            out.push_back(&o);
    return out;
}

// The driver of a player's vehicle, in it or walking.
const nlohmann::json* DriverOf(const nlohmann::json& dump, int owner) {
    for (auto& o : dump["objects"])
        if (o["components"].contains("CharacterNetwork") &&
            o["components"]["CharacterNetwork"]["owner"] == owner)
            return &o;
    return nullptr;
}

const nlohmann::json* VehicleOf(const nlohmann::json& dump, int owner) {
    for (auto* v : Vehicles(dump))
        if ((*v)["components"]["NetworkView"]["owner"] == owner) return v;
    return nullptr;
}

bool Active(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* o = Find(dump, path);
    return o && (*o)["active"] == true;
}

}  // namespace

TEST(Online, ThreeGamesMeetInAProtectedRoomChatFilteredSeeEachOtherAndTheMasterKicks) {
    // The server's own real-time limits: the games keep to the clock.
    RoomServer server({});
    const int port = server.WaitForPort(std::chrono::seconds(20));
    ASSERT_GT(port, 0) << server.output;
    TempDir dir("online");

    // Game seconds; every step leaves a few seconds for the others' steps to arrive
    // whichever game started first.
    const std::string dialog = "CanvasLobby/PasswordPanel/Box/";
    auto joinWithPassword = [&](double t, const std::string& password) {
        std::ostringstream s;
        s << t << " click JoinRoomPasswordButton\n"
          << t + 0.3 << " text " << dialog << "PasswordInput " << password << "\n"
          << t + 0.5 << " click " << dialog << "ButtonValidation\n";
        return s.str();
    };
    Seat andi{"Andi", "", {}, {}}, budi{"Budi", "", {}, {}}, cici{"Cici", "", {}, {}};
    // Andi makes the room, drives off and stops, says a line with a listed word and
    // kicks the first other player in his list (Budi).
    andi.script =
        "2.0 click OpenCreateRoom\n"
        "2.3 text RoomNameInput Jalan Raya\n"
        "2.3 text PasswordInput rahas1\n"
        "2.6 click ButtonCreateRoom\n"
        "4.0 key down Up\n8.0 key up Up\n8.0 key down Space\n"
        // Head lamps toggled three times, the left signal, then the hazard lights.
        "9.0 click TombolLampu\n9.3 click TombolLampu\n9.6 click TombolLampu\n"
        "10.0 click TombolSignalLeft\n10.5 click TombolHazard\n"
        // Out of the van, a dance, then another.
        "12.0 click TombolWalk\n"
        "12.4 click CanvasOnline/CharacterController/Dances/Dance1/TombolDancing\n"
        "12.7 click CanvasOnline/CharacterController/Dances/Dance3/TombolDancing\n"
        "18.0 text TextSend dasar Bangsat\n"
        "18.2 click sendChatOfMasterViaBtn\n"
        "21.0 dump " +
        dir.File("andi-chat.json") +
        "\n"
        "22.0 click TombolListPlayer\n"
        "22.5 click KickButton\n"
        "26.0 dump " +
        dir.File("andi-end.json") +
        "\n"
        "27.0 quit\n";
    // Budi tries a wrong password, then the right one, gets out and walks off.
    budi.script =
        joinWithPassword(6.0, "salah1") + "7.5 dump " + dir.File("budi-wrong.json") + "\n" +
        joinWithPassword(8.0, "rahas1") +
        "10.5 click TombolWalk\n11.0 axis VerticalJoystick 1\n12.5 axis VerticalJoystick 0\n" +
        "21.0 dump " + dir.File("budi-chat.json") + "\n" + "26.0 dump " +
        dir.File("budi-end.json") + "\n27.0 quit\n";
    // Cici comes late, once Andi stands still, and looks one second after joining.
    cici.script = joinWithPassword(13.0, "rahas1") + "14.6 dump " + dir.File("cici-joined.json") +
                  "\n" + "21.0 dump " + dir.File("cici-chat.json") + "\n27.0 quit\n";
    auto run = [&](Seat& seat) {
        seat.result = RunKemudi(
            {"--headless", "--realtime", "--server", "127.0.0.1:" + std::to_string(port), "--set",
             "GameType=Online", "--set", "Username=" + seat.nick, "--set", "CharacterID=2",
             "--scene", "Play", "--script", dir.File(seat.nick + ".txt", seat.script), "--data-dir",
             (dir.path / seat.nick).string()});
        for (auto& entry : std::filesystem::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            std::string lower = seat.nick;
            lower[0] = static_cast<char>(std::tolower(lower[0]));
            if (name.rfind(lower + "-", 0) == 0)
                seat.dumps[name.substr(lower.size() + 1)] = ReadJson(entry.path().string());
        }
    };
    auto a = std::async(std::launch::async, run, std::ref(andi));
    auto b = std::async(std::launch::async, run, std::ref(budi));
    auto c = std::async(std::launch::async, run, std::ref(cici));
    a.get();
    b.get();
    c.get();
    for (Seat* s : {&andi, &budi, &cici})
        ASSERT_EQ(s->result.exitCode, 0) << s->nick << "\n" << s->result.output;
    for (Seat* s : {&andi, &budi, &cici})
        for (const char* name : {"chat.json"})
            ASSERT_TRUE(s->dumps.count(name)) << s->nick << " " << name << "\n"
                                              << s->result.output << server.Log();

    // The wrong password was refused by the server and said so.
    const nlohmann::json& wrong = budi.dumps["wrong.json"];
    EXPECT_EQ(wrong["net"]["state"], "JoinedLobby");
    EXPECT_TRUE(Active(wrong, "Play/" + dialog + "PasswordWrong"));

    // All three in the one room, the line with the listed word starred on every screen.
    const std::string line =
        "<color=#00FF00>Andi : </color><color=#ffffffff>dasar *******</color>\n";
    for (Seat* s : {&andi, &budi, &cici}) {
        const nlohmann::json& d = s->dumps["chat.json"];
        EXPECT_EQ(d["net"]["state"], "Joined") << s->nick;
        EXPECT_EQ(d["net"]["room"], "Jalan Raya") << s->nick;
        EXPECT_EQ(d["net"]["players"], 3) << s->nick;
        const nlohmann::json* chat = Find(d, "Play/CanvasOnline/RoomPanel");
        ASSERT_TRUE(chat) << s->nick;
        EXPECT_EQ((*chat)["components"]["ChatManager"]["TextPlayer"], line) << s->nick;
        EXPECT_EQ((*chat)["components"]["ChatManager"]["lines"], 1) << s->nick;
        EXPECT_EQ(Vehicles(d).size(), 3u) << s->nick;
        for (auto& l : d["log"]) EXPECT_NE(l["level"], "error") << s->nick << ": " << l["text"];
    }

    // A second after joining, the late joiner has every other vehicle where its owner has
    // it (Andi drove off his spawn point and stopped; Budi never moved).
    const nlohmann::json& joined = cici.dumps["joined.json"];
    ASSERT_EQ(joined["net"]["state"], "Joined");
    const nlohmann::json& andiSelf = andi.dumps["chat.json"];
    const nlohmann::json& budiSelf = budi.dumps["chat.json"];
    for (auto [owner, self] : {std::pair{&andiSelf, 1}, std::pair{&budiSelf, 2}}) {
        const nlohmann::json* own = VehicleOf(*owner, self);
        const nlohmann::json* copy = VehicleOf(joined, self);
        ASSERT_TRUE(own && copy) << "actor " << self;
        EXPECT_LT(Distance((*copy)["position"], (*own)["position"]), 10.0) << "actor " << self;
    }
    // And Budi walking where Budi walked.
    const nlohmann::json* walker = DriverOf(budiSelf, 2);
    const nlohmann::json* walkerCopy = DriverOf(joined, 2);
    ASSERT_TRUE(walker && walkerCopy);
    EXPECT_EQ((*walker)["components"]["CharacterNetwork"]["walking"], true);
    EXPECT_EQ((*walkerCopy)["components"]["CharacterNetwork"]["walking"], true);
    EXPECT_LT(Distance((*walkerCopy)["position"], (*walker)["position"]), 10.0);
    EXPECT_GT(Distance((*walker)["position"], (*VehicleOf(budiSelf, 2))["position"]), 2.0)
        << "Budi walked off";
    for (Seat* s : {&andi, &budi, &cici})
        for (auto& o : s->dumps["chat.json"]["objects"])
            for (const char* stream : {"VehicleNetwork", "CharacterNetwork"})
                if (o["components"].contains(stream)) {
                    EXPECT_EQ(o["components"][stream]["refused"], 0) << s->nick;
                }
    // The late joiner replayed Andi's buffered lamp calls: lamps on after three toggles,
    // the hazard lights after left and hazard.
    const auto& andiLamps = (*VehicleOf(joined, 1))["components"]["VehicleLamp"];
    EXPECT_EQ(andiLamps["isShowing"], true);
    EXPECT_EQ(andiLamps["isHazard"], true);
    EXPECT_EQ(andiLamps["isKiri"], false);
    // And Andi's buffered character calls: his driver out of the van, in the last dance,
    // with the model he chose (a copy has none until the call comes).
    const nlohmann::json* dancer = DriverOf(joined, 1);
    ASSERT_TRUE(dancer);
    EXPECT_FALSE((*dancer)["components"]["CharacterManager"]["Driving"].get<bool>());
    EXPECT_EQ((*dancer)["components"]["CharacterManager"]["Character"], "Rina(Clone)");
    EXPECT_EQ((*dancer)["components"]["Animator"]["state"], "Dance 3");
    EXPECT_LT(Distance((*dancer)["position"], (*DriverOf(andiSelf, 1))["position"]), 1.0)
        << "where Andi stands";
    const nlohmann::json* andiSpawn =
        Find(andiSelf, "Play/World/Points/OnlineSpawnPoints/SpawnPoint_1");
    ASSERT_TRUE(andiSpawn);
    EXPECT_GT(Distance((*VehicleOf(andiSelf, 1))["position"], (*andiSpawn)["position"]), 10.0)
        << "Andi drove off";

    // The master's kick: Budi is out with the reconnect panel, the others go on.
    const nlohmann::json& kicked = budi.dumps["end.json"];
    EXPECT_EQ(kicked["net"]["state"], "Disconnected");
    EXPECT_TRUE(Active(kicked, "Play/CanvasLobby/ReconnectPanel"));
    const nlohmann::json& after = andi.dumps["end.json"];
    EXPECT_EQ(after["net"]["players"], 2);
    EXPECT_EQ(Vehicles(after).size(), 2u);
    EXPECT_FALSE(DriverOf(after, 2)) << "Budi's character went with Budi";
}

// Livery sharing between two games: the owner keeps a picture (made here), rims and a
// spoiler; a player who joins after the livery went out sees the owner's JPEG on all
// five livery renderers of the owner's van, and the owner's rims and spoiler.
TEST(Online, ALateJoinerSeesTheOwnersCustomLiveryRimsAndVariants) {
    RoomServer server({});
    const int port = server.WaitForPort(std::chrono::seconds(20));
    ASSERT_GT(port, 0) << server.output;
    TempDir dir("online-livery");
    kemudi::Bitmap source(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            std::uint8_t* p = source.At(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / 599);
            p[1] = static_cast<std::uint8_t>((x / 50 + y / 50) % 2 ? 220 : 40);
            p[2] = static_cast<std::uint8_t>(y * 255 / 599);
            p[3] = 255;
        }
    const std::string picture = dir.File("livery.png");
    ASSERT_TRUE(source.SavePng(picture));
    // What the owner streams: the picture at 1024 x 1024, as JPEG; what any copy decodes.
    const kemudi::Bitmap streamed = kemudi::TextureHelper::ScaleBitmap(source, 1024, 1024);
    auto decoded = kemudi::LiveryCodec::DecodeJpeg(kemudi::LiveryCodec::EncodeJpeg(streamed));
    ASSERT_TRUE(decoded);
    double se = 0;
    for (std::size_t i = 0; i < streamed.pixels.size(); ++i)
        if (i % 4 != 3) se += std::pow(double(streamed.pixels[i]) - double(decoded->pixels[i]), 2);
    EXPECT_GT(10 * std::log10(255.0 * 255.0 / (se / (streamed.pixels.size() * 0.75))), 30.0);
    const std::string expected = kemudi::TextureLabel(kemudi::Texture::FromImage(*decoded).get());

    const std::string dialog = "CanvasLobby/PasswordPanel/Box/";
    Seat owner{"Andi", "", {}, {}}, joiner{"Cici", "", {}, {}};
    owner.script =
        "2.0 click OpenCreateRoom\n2.3 text RoomNameInput Garasi\n2.3 text PasswordInput rahas1\n"
        "2.6 click ButtonCreateRoom\n"
        "14.0 dump " +
        dir.File("andi-end.json") + "\n15.0 quit\n";
    joiner.script = "8.0 click JoinRoomPasswordButton\n8.3 text " + dialog +
                    "PasswordInput rahas1\n"
                    "8.5 click " +
                    dialog +
                    "ButtonValidation\n"
                    "12.0 dump " +
                    dir.File("cici-joined.json") + "\n13.0 quit\n";
    auto run = [&](Seat& seat, std::vector<std::string> prefs) {
        std::vector<std::string> args = {"--headless", "--realtime",
                                         "--server",   "127.0.0.1:" + std::to_string(port),
                                         "--set",      "GameType=Online",
                                         "--set",      "Username=" + seat.nick,
                                         "--scene",    "Play",
                                         "--script",   dir.File(seat.nick + ".txt", seat.script),
                                         "--data-dir", (dir.path / seat.nick).string()};
        for (auto& p : prefs) {
            args.push_back("--set");
            args.push_back(p);
        }
        seat.result = RunKemudi(args);
    };
    auto a = std::async(
        std::launch::async, run, std::ref(owner),
        std::vector<std::string>{"Livery0=" + picture, "ModelRims0=5", "RimsColor0=#FF0000",
                                 "Spoiler_Selected_0=2", "Spoiler_v2_0=3"});
    auto c = std::async(std::launch::async, run, std::ref(joiner), std::vector<std::string>{});
    a.get();
    c.get();
    ASSERT_EQ(owner.result.exitCode, 0) << owner.result.output;
    ASSERT_EQ(joiner.result.exitCode, 0) << joiner.result.output;
    const nlohmann::json joined = ReadJson(dir.File("cici-joined.json"));
    ASSERT_EQ(joined["net"]["state"], "Joined") << joiner.result.output << server.Log();
    const nlohmann::json* van = VehicleOf(joined, 1);
    ASSERT_TRUE(van);
    const auto& decoder = (*van)["components"]["LiveryDecoder"];
    EXPECT_EQ(decoder["decoded"], 1);
    EXPECT_EQ(decoder["texture"], expected);
    const auto& mod = (*van)["components"]["VehicleMod"];
    for (const char* r : {"MeshBody", "MeshGlass", "Bodykit_0", "SideSkirt_0", "RearBodykit_0"})
        EXPECT_EQ(mod[r], expected) << r;
    EXPECT_EQ(mod["rimMesh"], "Rims 6");
    EXPECT_EQ(mod["rimColor"], "#FF0000");
    EXPECT_EQ(mod["variants"], "Spoiler_2");
    // The owner compressed its picture once.
    const nlohmann::json end = ReadJson(dir.File("andi-end.json"));
    const nlohmann::json* own = VehicleOf(end, 1);
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["components"]["LiveryEncoder"]["encodes"], 1);
}
