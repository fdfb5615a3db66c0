// A real server thread and real clients over loopback ENet.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "NetFixture.h"
#include "net/server/LocalServer.h"
#include "net/transport/EnetTransport.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

// Runs the server on its own thread and the clients on the test's thread, so nothing reaches a
// client unless PumpUntil or the test itself services it.
class EnetRooms : public ::testing::Test {
protected:
    void SetUp() override {
        ServerSettings s;
        s.port = 0;
        // Short, so that waiting for a silent client to be dropped takes a moment and not the
        // usual wait.
        s.timeoutSeconds = 0.5;
        std::string error;
        server = LocalServer::Start(s, &error, [](LogLevel, const std::string&) {});
        // A fatal failure in SetUp keeps the test body from running, so tests can use the server
        // without checking it.
        ASSERT_TRUE(server) << error;
    }

    // Connects a new client and waits until it may create or join rooms. The returned reference
    // stays good while more clients are added, since the vector holds pointers, but it dies when
    // that client is removed.
    Client& Connect(const std::string& nick) {
        clients.push_back(std::make_unique<Client>(RoomClient::TransportFactory{}));
        Client& c = *clients.back();
        c.client.SetNickName(nick);
        ClientSettings cs;
        cs.port = server->Port();
        EXPECT_TRUE(c.client.Connect(cs));
        // An expectation, because the fatal assertions cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(PumpUntil([&] { return c.client.State() == ClientState::ConnectedToMaster; }));
        return c;
    }

    // Pumps every client until the condition holds; a generous deadline, never a fixed sleep.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        // The condition is tested before the clock, so one that already holds succeeds without
        // servicing anybody. All clients are serviced in turn, because one client's progress often
        // depends on another's messages.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            for (auto& c : clients) c->client.Service(1);
        }
        return true;
    }

    // Declared before the clients, so at the end the clients are destroyed first, while their
    // server is still running.
    std::unique_ptr<LocalServer> server;
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace

TEST_F(EnetRooms, ShareARoomWithObjectsCallsAndStreams) {
    Client& a = Connect("Budi");
    a.client.CreateRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    const auto bus = a.client.AllocateViewId();
    a.client.SendInstantiate(bus, "Bus", {1, 0, 2}, {0, 0, 0, 1});
    // Three toggles leave the lamp on. Two of them cancel out, so a later joiner is due one lamp
    // call and the message below: the two calls waited for after the join.
    for (int i = 0; i < 3; ++i) a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::AllBuffered, {});
    a.client.SendRpc(bus, "RPC_SendMessage", RpcTarget::OthersBuffered, {Value(Bytes(3000, 9))});

    Client& b = Connect("Andi");
    b.client.JoinRoom("Room One");
    // The three toggles are kept as one (the buffer's compaction).
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Matching("rpc").size() == 2; }));
    EXPECT_EQ(b.rec.Matching("instantiate"),
              std::vector<std::string>{"instantiate " + std::to_string(bus) + " Bus of 1"});
    EXPECT_TRUE(b.rec.lamps[bus]);

    // Streams on the unreliable channel: whatever arrives, arrives in order.
    for (int i = 0; i < 20; ++i) a.client.SendStream(bus, {Value(i)});
    a.client.Flush();
    ASSERT_TRUE(
        PumpUntil([&] { return b.rec.Saw("stream " + std::to_string(bus) + "(19) from 1"); }));
    // Starts below the first value, so that a 0 passes the check too.
    int last = -1;
    for (const auto& e : b.rec.Matching("stream")) {
        // Reads the number after the bracket, for example 19 from "(19) from 1". A gap between
        // values is fine; a repeated or older value is not.
        const int v = std::stoi(e.substr(e.find('(') + 1));
        EXPECT_GT(v, last);
        last = v;
    }
}

TEST_F(EnetRooms, VanishedClientIsTimedOutThenTheRoomGoesOn) {
    Client& a = Connect("Budi");
    a.client.CreateRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));

    // A client that joins and then disappears without a word (its host is destroyed).
    struct Silent : TransportHandler {
        bool connected = false;
        void OnConnected(PeerId) override { connected = true; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override {}
    } silent;
    // A bare transport instead of a RoomClient. It is not among the fixture's clients, so
    // PumpUntil never services it and it falls silent as soon as this test stops doing so.
    auto ghost = EnetTransport::CreateClient();
    const PeerId p = ghost->Connect("127.0.0.1", server->Port());
    for (int i = 0; i < 5000 && !silent.connected; ++i) ghost->Service(silent, 1);
    ASSERT_TRUE(silent.connected);
    // The hello has to come before the join request; both use the reliable channel, which keeps
    // them in that order.
    ghost->Send(p, Channel::Reliable, Encode(ClientMessage{msg::Hello{kProtocolVersion, "Hantu"}}));
    ghost->Send(p, Channel::Reliable, Encode(ClientMessage{msg::JoinRoom{"Room One", ""}}));
    // Both sides need servicing here: the ghost to get its messages out, the first client to hear
    // of the newcomer.
    for (int i = 0; i < 5000 && !a.rec.Saw("entered Hantu"); ++i) {
        ghost->Service(silent, 0);
        a.client.Service(1);
    }
    ASSERT_TRUE(a.rec.Saw("entered Hantu"));
    ghost->Drop(p);  // forgotten here without a word, so only the timeout can tell
    ghost.reset();
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Saw("left Hantu"); }));

    // Reconnect after a disconnect.
    Client& b = Connect("Andi");
    b.client.JoinRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); }));
    b.client.Disconnect();
    ASSERT_TRUE(PumpUntil(
        [&] { return b.client.State() == ClientState::Disconnected && a.rec.Saw("left Andi"); }));
    // Connecting again goes through the same steps as the first time: the client must be back at
    // the master state before it can join.
    ClientSettings cs;
    cs.port = server->Port();
    ASSERT_TRUE(b.client.Connect(cs));
    ASSERT_TRUE(PumpUntil([&] { return b.client.State() == ClientState::ConnectedToMaster; }));
    b.client.JoinRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); }));
    // Actor numbers are not given out twice: Budi had 1, Hantu 2 and Andi 3, so Andi's return
    // makes 4.
    EXPECT_EQ(b.client.LocalPlayer()->actor, 4);
}

TEST_F(EnetRooms, RandomBytesThenNormalUse) {
    Client& a = Connect("Budi");
    a.client.CreateRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));

    struct Sink : TransportHandler {
        bool gone = false, connected = false;
        void OnConnected(PeerId) override { connected = true; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override { gone = true; }
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override {}
    };
    // A fixed seed produces the same junk in every run.
    std::mt19937 rng(1234);
    const Bytes hello = Encode(ClientMessage{msg::Hello{kProtocolVersion, "Acak"}});
    for (int round = 0; round < 8; ++round) {
        // Each round has its own sink and connection, so a client the server has thrown out does
        // not affect the next round.
        Sink sink;
        auto noisy = EnetTransport::CreateClient();
        const PeerId p = noisy->Connect("127.0.0.1", server->Port());
        for (int i = 0; i < 5000 && !sink.connected; ++i) noisy->Service(sink, 1);
        ASSERT_TRUE(sink.connected);
        if (round % 2) noisy->Send(p, Channel::Reliable, hello);  // half of them past the hello
        // Stops early once the server has hung up, which the sink learns of only through the
        // Service call on every tenth pass.
        for (int i = 0; i < 300 && !sink.gone; ++i) {
            // Lengths run from 0 to 599, so empty messages are tried as well.
            Bytes junk(rng() % 600);
            for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
            // Half the time the first byte is set to a value from 1 to 14, so the junk gets beyond
            // the check of the message type and into the decoding of its fields.
            if (!junk.empty() && rng() % 2)
                junk[0] = static_cast<std::uint8_t>(1 + rng() % 0x0E);  // a real type
            noisy->Send(p, static_cast<Channel>(rng() % kChannelCount), junk);
            if (i % 10 == 0) noisy->Service(sink, 0);
        }
        // Gives the messages still queued a chance to go out before the connection is destroyed at
        // the end of the round.
        for (int i = 0; i < 20; ++i) noisy->Service(sink, 1);
    }

    // The server still serves: a new player joins and the room's calls flow.
    Client& b = Connect("Andi");
    b.client.JoinRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); }));
    const auto bus = b.client.AllocateViewId();
    b.client.SendInstantiate(bus, "Van", {}, {});
    b.client.SendRpc(bus, "RPC_Lampu", RpcTarget::AllBuffered, {});
    ASSERT_TRUE(PumpUntil([&] { return a.rec.lamps[bus] && b.rec.lamps[bus]; }));
    // Only Budi and Andi are counted, so none of the noisy clients was left behind in the room.
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 2);
}

TEST_F(EnetRooms, AClientThatGoesAwayWithACallUnansweredIsDroppedAtOnce) {
    // A server that would keep a silent player for a minute.
    ServerSettings s;
    s.port = 0;
    s.timeoutSeconds = 60;
    std::string error;
    // Replaces the server that SetUp started, which must happen before any client connects to it.
    server = LocalServer::Start(s, &error, [](LogLevel, const std::string&) {});
    ASSERT_TRUE(server) << error;
    Client& a = Connect("Budi");
    a.client.CreateRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    Client& b = Connect("Andi");
    b.client.JoinRoom("Room One");
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && a.rec.Saw("entered Andi"); }));
    // Quitting the game: the client goes with the game while a call it just made is
    // still unanswered.
    b.client.SetLocalPlayerProperties({{"VehicleID", Value(1)}});
    // Destroys Andi's client, so b must not be used from here on; Budi's is the only one left to
    // service.
    clients.pop_back();
    // The wait of 20 seconds is well under the server's 60, so a departure seen in time cannot
    // come from the timeout.
    EXPECT_TRUE(PumpUntil([&] { return a.rec.Saw("left Andi"); }, 20.0));
}

TEST_F(EnetRooms, AServerThatVanishesIsNoticedWithinTheClientsTimeout) {
    // A server that welcomes and then is gone without a word (its host destroyed).
    struct Welcoming : TransportHandler {
        Transport* t = nullptr;
        PeerId peer = kNoPeer;
        void OnConnected(PeerId p) override { peer = p; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId p, Channel, std::span<const std::uint8_t>) override {
            t->Send(p, Channel::Reliable, Encode(ServerMessage{msg::Welcome{}}));
        }
    } host;
    std::string error;
    auto gone = EnetTransport::Listen("127.0.0.1", 0, 4, 1 << 16, &error);
    ASSERT_TRUE(gone) << error;
    host.t = gone.get();
    clients.push_back(std::make_unique<Client>(RoomClient::TransportFactory{}));
    Client& c = *clients.back();
    ClientSettings cs;
    cs.port = gone->Port();
    cs.timeoutSeconds = 1;
    ASSERT_TRUE(c.client.Connect(cs));
    ASSERT_TRUE(PumpUntil([&] {
        gone->Service(host, 0);
        return c.client.State() == ClientState::ConnectedToMaster;
    }));
    gone->Drop(host.peer);
    gone.reset();
    const auto at = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return c.client.State() == ClientState::Disconnected; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
    EXPECT_TRUE(c.rec.Saw("disconnected: timeout"));
    // Within the timeout and a ping interval, not when ENet's backed-off resend looks.
    EXPECT_LT(seconds, cs.timeoutSeconds + 0.6);
    std::printf("[ measured ] a vanished server noticed after %.2f s (timeout %.1f s)\n", seconds,
                cs.timeoutSeconds);
}
