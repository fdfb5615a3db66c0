// Room servers (real processes) sharing one registry (a real redis-server started here on a
// free loopback port), and clients spread over them.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "NetFixture.h"
#include "net/transport/EnetTransport.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

constexpr const char* kRedis = "/usr/bin/redis-server";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A free TCP port on loopback (the kernel's pick, released at once).
std::uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

struct Process {
    pid_t pid = -1;
    std::string log;
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kRedis, X_OK) != 0)
            GTEST_SKIP() << kRedis << " is not installed (apt-get install redis-server)";
        char dir[] = "/tmp/kemudi-registry-XXXXXX";
        ASSERT_TRUE(::mkdtemp(dir));
        tmp = dir;
        redisPort = FreeTcpPort();
        StartRedis();
    }

    void TearDown() override {
        clients.clear();
        for (auto& p : procs) Kill(p);
        if (!tmp.empty()) std::system(("rm -rf '" + tmp + "'").c_str());
    }

    Process Spawn(const std::vector<std::string>& args, const std::string& name) {
        Process p;
        p.log = tmp + "/" + name + "-" + std::to_string(procs.size()) + ".log";
        std::fflush(nullptr);  // nothing buffered here is written again by the child
        p.pid = ::fork();
        if (p.pid == 0) {
            std::freopen(p.log.c_str(), "w", stdout);
            ::dup2(::fileno(stdout), 2);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        procs.push_back(p);
        return p;
    }

    static void Kill(Process& p) {
        if (p.pid <= 0) return;
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
        p.pid = -1;
    }

    // config: lines of a redis.conf (users, say), empty for none.
    void StartRedis(const std::string& config = "") {
        std::vector<std::string> args{kRedis};
        if (!config.empty()) args.push_back(WriteFile("redis.conf", config));
        for (const char* a : {"--bind", "127.0.0.1", "--save", "", "--appendonly", "no", "--port"})
            args.push_back(a);
        args.push_back(std::to_string(redisPort));
        redis = Spawn(args, "redis");
        ASSERT_TRUE(WaitFor([&] { return Logged(redis, "Ready to accept connections"); }))
            << ReadFile(redis.log);
    }

    void KillRedis() {
        for (auto& p : procs)
            if (p.pid == redis.pid) Kill(p);
    }

    static bool Logged(const Process& p, const std::string& what) {
        return ReadFile(p.log).find(what) != std::string::npos;
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = tmp + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::string RedisUrl(const std::string& userInfo = "") const {
        return "redis://" + userInfo + "127.0.0.1:" + std::to_string(redisPort);
    }

    // Runs redis-cli against the test's Redis as the default user; its output.
    std::string RedisCli(const std::vector<std::string>& args) {
        std::string cmd = "redis-cli -p " + std::to_string(redisPort);
        for (const auto& a : args) cmd += " '" + a + "'";
        std::string out;
        FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        if (p) ::pclose(p);
        return out;
    }

    // A room server on a free port; its address "127.0.0.1:PORT". registry "none": one
    // that stands alone.
    std::string StartServer(const std::vector<std::string>& extra = {}, double ttl = kTtl,
                            const std::string& registry = "") {
        const bool alone = registry == "none";
        std::vector<std::string> args{KEMUDI_ROOMS_BIN, "--port", "0", "--http-port", "0",
                                      "--timeout", "2"};
        if (!alone)
            for (const auto& a : {std::string("--registry"), registry.empty() ? RedisUrl() : registry,
                                  std::string("--registry-ttl"), std::to_string(ttl)})
                args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        Process p = Spawn(args, "rooms");
        const std::string marker = "listening on 127.0.0.1:";
        std::string address;
        EXPECT_TRUE(WaitFor([&] {
            const std::string log = ReadFile(p.log);
            const auto at = log.find(marker);
            if (at == std::string::npos || log.find(' ', at + marker.size()) == std::string::npos)
                return false;
            const auto from = at + std::string("listening on ").size();
            address = log.substr(from, log.find(' ', from) - from);
            return alone || Logged(p, "registry ");
        })) << ReadFile(p.log);
        servers[address] = p;
        return address;
    }

    Client& Connect(const std::string& address, const std::string& nick) {
        clients.push_back(std::make_unique<Client>(RoomClient::TransportFactory{}));
        Client& c = *clients.back();
        c.client.SetNickName(nick);
        ClientSettings cs;
        ParseHostPort(address, 7777, cs.host, cs.port);
        cs.timeoutSeconds = 2;
        EXPECT_TRUE(c.client.Connect(cs));
        EXPECT_TRUE(WaitFor([&] { return c.client.State() == ClientState::ConnectedToMaster; }));
        return c;
    }

    Client& InLobby(const std::string& address, const std::string& nick) {
        Client& c = Connect(address, nick);
        c.client.JoinLobby();
        EXPECT_TRUE(WaitFor([&] { return c.client.InLobby(); }));
        return c;
    }

    // Pumps every client until the condition holds; a generous deadline, never a fixed sleep.
    bool WaitFor(const std::function<bool()>& done, double seconds = 15.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            for (auto& c : clients) c->client.Service(0);
            ::usleep(2000);
        }
        return true;
    }

    std::string Status(const std::string& address) {
        std::string out;
        FILE* p = ::popen(("'" KEMUDI_ROOMS_BIN "' --status " + address + " 2>&1").c_str(), "r");
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        if (p) ::pclose(p);
        return out;
    }

    static constexpr double kTtl = 1.0;
    std::string tmp;
    std::uint16_t redisPort = 0;
    Process redis;
    std::vector<Process> procs;
    std::map<std::string, Process> servers;
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace

TEST_F(Registry, OneLobbyOverThreeServersWithRedirects) {
    const std::string a = StartServer(), b = StartServer(), c = StartServer();
    // Three players on A, one on B, two on C: B is the least loaded.
    Client& a1 = InLobby(a, "Adi");
    Client& a2 = InLobby(a, "Agus");
    Client& a3 = InLobby(a, "Ani");
    Client& b1 = InLobby(b, "Bayu");
    Client& c1 = InLobby(c, "Cici");
    Client& c2 = InLobby(c, "Citra");
    ASSERT_TRUE(WaitFor([&] { return a1.client.CountOfPlayers() == 6; }))
        << "players online is the sum of every server's";

    // Made from A, the room lands on B, and the player with it, without doing anything.
    a2.client.CreateRoom("Ruang Baru");
    ASSERT_TRUE(WaitFor([&] { return a2.client.InRoom(); }))
        << ::testing::PrintToString(a2.rec.events);
    EXPECT_TRUE(a2.client.WasRedirected());
    EXPECT_EQ(a2.client.ServerAddress(), b);
    EXPECT_TRUE(a2.rec.Saw("created room"));

    // Listed in A's lobby; joining it from A ends in the room on B.
    ASSERT_TRUE(WaitFor([&] { return a1.rec.lobby.count("Ruang Baru") == 1; }));
    EXPECT_EQ(a1.rec.lobby["Ruang Baru"].playerCount, 1);
    a1.client.JoinRoom("Ruang Baru");
    ASSERT_TRUE(WaitFor([&] { return a1.client.InRoom(); }));
    EXPECT_EQ(a1.client.ServerAddress(), b);
    EXPECT_EQ(a1.client.CurrentRoom()->PlayerCount(), 2);
    EXPECT_TRUE(a2.rec.Saw("entered Adi"));

    // A name another server holds is refused at once.
    a3.client.CreateRoom("Ruang Baru");
    ASSERT_TRUE(WaitFor([&] { return a3.rec.Saw("create failed: room name taken"); }));

    // Now A (one player) is the least loaded: C's room goes there, and its password is
    // checked by A, the server that holds the room.
    RoomOptions locked;
    locked.password = "rahasia";
    ASSERT_TRUE(WaitFor([&] { return b1.client.CountOfPlayers() == 6; }));
    c1.client.CreateRoom("Kunci", locked);
    ASSERT_TRUE(WaitFor([&] { return c1.client.InRoom(); }));
    EXPECT_EQ(c1.client.ServerAddress(), a);
    ASSERT_TRUE(WaitFor([&] { return c2.rec.lobby.count("Kunci") == 1; }));
    EXPECT_TRUE(c2.rec.lobby["Kunci"].hasPassword);
    c2.client.JoinRoom("Kunci", "salah");
    ASSERT_TRUE(WaitFor([&] { return c2.rec.Saw("join failed: wrong password"); }));
    EXPECT_EQ(c2.client.ServerAddress(), a);
    EXPECT_TRUE(c2.client.InLobby()) << "back in the lobby, on the room's server";
    c2.client.JoinRoom("Kunci", "rahasia");
    ASSERT_TRUE(WaitFor([&] { return c2.client.InRoom(); }));

    // The operator's status on any server lists every room with the server that holds it.
    std::string status;
    ASSERT_TRUE(WaitFor([&] {
        status = Status(c);
        return status.find("room \"Kunci\"  2/16") != std::string::npos &&
               status.find("room \"Ruang Baru\"  2/16") != std::string::npos;
    })) << status;
    EXPECT_NE(status.find("server " + a), std::string::npos) << status;
    EXPECT_NE(status.find("server " + b), std::string::npos) << status;
    EXPECT_EQ(status.find("rahasia"), std::string::npos) << "a password is never shown";
}

TEST_F(Registry, DeadServerLeavesTheLobbyAndARegistryOutageIsSurvived) {
    const std::string a = StartServer(), b = StartServer();
    Client& a1 = InLobby(a, "Adi");
    Client& b1 = Connect(b, "Bayu");
    // One player each: B keeps the room it is asked for once it knows A's load.
    ASSERT_TRUE(WaitFor([&] { return b1.client.CountOfPlayers() == 2; }));
    b1.client.CreateRoom("Ruang B");
    ASSERT_TRUE(WaitFor([&] { return b1.client.InRoom(); }));
    EXPECT_EQ(b1.client.ServerAddress(), b);
    ASSERT_TRUE(WaitFor([&] { return a1.rec.lobby.count("Ruang B") == 1; }));

    // B dies without a word: its rooms leave A's lobby within the TTL (plus a little for
    // a slow machine), and its players see the connection end.
    Kill(servers[b]);
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return a1.rec.lobby.count("Ruang B") == 0; }));
    const double gone =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(gone, kTtl + 1.0);
    std::printf("[ measured ] \"Ruang B\" left A's lobby %.2f s after B was killed\n", gone);
    ASSERT_TRUE(WaitFor([&] { return b1.client.State() == ClientState::Disconnected; }));
    EXPECT_TRUE(b1.rec.Saw("disconnected: timeout"));

    // The registry goes: A says so once and serves its own rooms and lobby alone.
    KillRedis();
    ASSERT_TRUE(WaitFor([&] { return Logged(servers[a], "unreachable"); }));
    Client& a2 = InLobby(a, "Agus");
    a2.client.CreateRoom("Sendiri");
    ASSERT_TRUE(WaitFor([&] { return a2.client.InRoom(); }));
    ASSERT_TRUE(WaitFor([&] { return a1.rec.lobby.count("Sendiri") == 1; }));

    // It comes back: A rejoins, and a server started now lists A's room.
    StartRedis();
    ASSERT_TRUE(WaitFor([&] { return Logged(servers[a], "reachable again"); }));
    EXPECT_EQ(Count(ReadFile(servers[a].log), "unreachable"), 1) << ReadFile(servers[a].log);
    const std::string c = StartServer();
    Client& c1 = InLobby(c, "Cici");
    ASSERT_TRUE(WaitFor([&] { return c1.rec.lobby.count("Sendiri") == 1; }));
    EXPECT_EQ(c1.rec.lobby["Sendiri"].playerCount, 1);
}

// The room servers' Redis user as docs/operations.md gives it: only the keys and
// commands they use; the default user is off.
constexpr const char* kAcl =
    "user default off\n"
    "user kemudi-rooms on >sandi-redis-9f2c resetkeys ~kemudi:server:* ~kemudi:servers "
    "~kemudi:room:* resetchannels -@all +get +set +mget +del +sadd +srem +smembers +eval\n"
    "user tamu on >tamu-pass ~* +@all\n";

TEST_F(Registry, ForgedRecordsAreIgnoredAndSecretsNeverShown) {
    KillRedis();
    StartRedis(kAcl);
    const std::string secret = WriteFile("secret", "rahasia-bersama-0123456789\n");
    const std::string password = WriteFile("password", "sandi-redis-9f2c\n");
    const std::vector<std::string> signedArgs{"--registry-secret-file", secret,
                                              "--registry-password-file", password};
    const std::string user = RedisUrl("kemudi-rooms@");
    const std::string a = StartServer(signedArgs, kTtl, user);
    // The password may also be in the URL.
    const std::string b = StartServer({"--registry-secret-file", secret}, kTtl,
                                      RedisUrl("kemudi-rooms:sandi-redis-9f2c@"));
    Client& a1 = InLobby(a, "Adi");
    Client& b1 = InLobby(b, "Bayu");
    ASSERT_TRUE(WaitFor([&] { return a1.client.CountOfPlayers() == 2; }));

    // Someone who can write to Redis but has not the secret adds servers that look empty:
    // one unsigned, one signed with another key, one with an honest server's signature
    // over a changed record. No creation is sent to any of them.
    auto forge = [&](const std::string& id, const std::string& value) {
        RedisCli({"--user", "tamu", "--pass", "tamu-pass", "SET", "kemudi:server:" + id, value});
        RedisCli({"--user", "tamu", "--pass", "tamu-pass", "SADD", "kemudi:servers", id});
    };
    const std::string rogue = StartServer({}, kTtl, "none");
    auto with = [&](const std::string& id) {
        return R"({"id":")" + id + R"(","address":")" + rogue +
               R"(","players":0,"capacity":4000,"maxRooms":1000,"rooms":[]})";
    };
    forge("aaaa1111", with("aaaa1111"));
    forge("bbbb2222", "hmac-sha256:" + std::string(64, '0') + "\n" + with("bbbb2222"));
    forge("cccc3333", "hmac-sha256:" + std::string(64, 'f') + "\n" + with("cccc3333"));
    ASSERT_TRUE(WaitFor([&] { return Logged(servers[a], "do not verify"); }));
    for (int i = 0; i < 5; ++i) {
        Client& c = InLobby(i % 2 ? a : b, "Pembuat " + std::to_string(i));
        c.client.CreateRoom("Ruang " + std::to_string(i));
        ASSERT_TRUE(WaitFor([&] { return c.client.InRoom(); })) << ::testing::PrintToString(c.rec.events);
        EXPECT_NE(c.client.ServerAddress(), rogue) << "a room made on the forger's server";
    }
    // Heartbeats (three a second) keep reading the forgeries: still one line.
    EXPECT_EQ(Count(ReadFile(servers[a].log), "do not verify"), 1) << ReadFile(servers[a].log);
    EXPECT_EQ(Count(ReadFile(servers[b].log), "do not verify"), 1);

    // The honest servers see each other: a room on B is joined from A.
    b1.client.CreateRoom("Ruang Bayu");
    ASSERT_TRUE(WaitFor([&] { return b1.client.InRoom(); }));
    a1.client.JoinRoom("Ruang Bayu");
    ASSERT_TRUE(WaitFor([&] { return a1.client.InRoom(); }));

    // A wrong password is said once, without the password; no secret is ever shown.
    const std::string c = StartServer({"--registry-secret-file", secret}, kTtl,
                                      RedisUrl("kemudi-rooms:salah-sekali@"));
    ASSERT_TRUE(WaitFor([&] { return Logged(servers[c], "authentication refused"); }));
    std::string status;
    ASSERT_TRUE(WaitFor([&] {
        status = Status(a);
        return status.find("Ruang Bayu") != std::string::npos;
    }));
    for (const auto& [address, p] : servers)
        for (const char* word : {"sandi-redis", "salah-sekali", "rahasia-bersama"}) {
            EXPECT_EQ(ReadFile(p.log).find(word), std::string::npos) << address << ": " << word;
            EXPECT_EQ(status.find(word), std::string::npos) << word;
        }
}

TEST_F(Registry, ARoomIsFoundElsewhereAsSoonAsItsCreatorIsIn) {
    // Heartbeats far apart: the other server has not read the holder's record yet.
    const std::string a = StartServer({}, 60), b = StartServer({}, 60);
    Client& maker = InLobby(a, "Adi");
    maker.client.CreateRoom("Baru Saja");
    ASSERT_TRUE(WaitFor([&] { return maker.client.InRoom(); }));
    const std::string holder = maker.client.ServerAddress();
    Client& joiner = InLobby(holder == a ? b : a, "Bayu");
    joiner.client.JoinRoom("Baru Saja");
    ASSERT_TRUE(WaitFor([&] { return joiner.client.InRoom(); }))
        << ::testing::PrintToString(joiner.rec.events);
    EXPECT_EQ(joiner.client.ServerAddress(), holder);
    // Names guessed one after another: a few are looked up, the rest are refused here
    // without asking Redis.
    auto gets = [&] {
        const std::string info = RedisCli({"INFO", "commandstats"});
        const auto at = info.find("cmdstat_get:calls=");
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + 18));
    };
    const int getsBefore = gets();
    Client& guesser = InLobby(a, "Cici");
    for (int i = 0; i < 20; ++i) {
        guesser.client.JoinRoom("Tidak Ada " + std::to_string(i));
        ASSERT_TRUE(WaitFor([&] {
            return guesser.rec.Matching("join failed: no such room").size() ==
                   static_cast<std::size_t>(i + 1);
        }));
    }
    EXPECT_LE(gets() - getsBefore, 6);
}

TEST_F(Registry, AFullServerSaysServerFull) {
    // A's room was made before B came, so it stayed on A; A then has no connection to spare.
    const std::string a = StartServer({"--max-connections", "1"});
    Client& maker = InLobby(a, "Adi");
    maker.client.CreateRoom("Penuh Sesak");
    ASSERT_TRUE(WaitFor([&] { return maker.client.InRoom(); }));
    const std::string b = StartServer();
    Client& joiner = InLobby(b, "Bayu");
    joiner.client.JoinRoom("Penuh Sesak");
    ASSERT_TRUE(WaitFor([&] { return joiner.rec.Saw("join failed: server full"); }))
        << ::testing::PrintToString(joiner.rec.events);
    EXPECT_EQ(joiner.client.ServerAddress(), b) << "back in B's lobby";
}
