// A client sent to the server that holds its room, step by step on the in-process
// loopback: two room servers and a directory written by hand.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/protocol/Batch.h"
#include "tests/net/FixedDirectory.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

class Redirect : public LoopbackNet {
protected:
    Redirect()
        : bEnd(hub.CreateEndpoint("b")),
          b(
              *bEnd, DefaultSettings(), [this] { return hub.Now(); },
              [this](LogLevel, const std::string& line) { log.push_back("b: " + line); }) {
        server.SetDirectory(&directoryA);
        b.SetDirectory(&directoryB);
    }

    void PumpBoth(int rounds = 8) {
        for (int i = 0; i < rounds; ++i) {
            b.Service(0);
            Pump(1);
        }
    }

    Client& InLobby(const std::string& nick) {
        Client& c = Connect(nick);
        c.client.JoinLobby();
        PumpBoth();
        EXPECT_TRUE(c.client.InLobby());
        return c;
    }

    FixedDirectory directoryA, directoryB;
    std::unique_ptr<LoopbackTransport> bEnd;
    RoomServer b;
};

}  // namespace

TEST_F(Redirect, JoinOfARoomHeldElsewhereLandsThereByItself) {
    // Made on B by a player who connected to B.
    clients.push_back(std::make_unique<Client>(
        [this] { return std::unique_ptr<Transport>(hub.CreateEndpoint("host")); }));
    Client& host = *clients.back();
    host.client.SetNickName("Bayu");
    ClientSettings toB;
    toB.host = "b";
    ASSERT_TRUE(host.client.Connect(toB));
    PumpBoth();
    RoomOptions locked;
    locked.password = "rahasia";
    host.client.CreateRoom("Ruang", locked);
    PumpBoth();
    ASSERT_TRUE(host.client.InRoom());
    EXPECT_FALSE(host.client.WasRedirected());
    directoryA.held["Ruang"] = "b:7777";

    Client& guest = InLobby("Adi");
    guest.client.JoinRoom("Ruang", "salah");  // checked by B, the room's server
    PumpBoth();
    EXPECT_EQ(guest.rec.Matching("join failed"),
              std::vector<std::string>{"join failed: wrong password"});
    EXPECT_EQ(guest.client.ServerAddress(), "b:7777");
    EXPECT_TRUE(guest.client.InLobby()) << "in B's lobby now";
    EXPECT_FALSE(guest.rec.Saw("disconnected: left")) << "a move is no disconnect";

    guest.client.JoinRoom("Ruang", "rahasia");
    PumpBoth();
    ASSERT_TRUE(guest.client.InRoom());
    EXPECT_EQ(guest.client.CurrentRoom()->PlayerCount(), 2);
    EXPECT_FALSE(Logged("b: join refused \"Ruang\"")) << "B never saw a redirect of its own";
    EXPECT_TRUE(Logged("\"Adi\" closed: left")) << "A heard a goodbye";
}

TEST_F(Redirect, AServerThatCannotBeReachedLeavesThePlayerWhereHeWas) {
    directoryA.held["Hilang"] = "nowhere:7777";
    Client& c = InLobby("Adi");
    c.client.JoinRoom("Hilang");
    PumpBoth();
    EXPECT_TRUE(c.rec.Saw("join failed: no such room"));
    EXPECT_TRUE(c.client.InLobby());
    EXPECT_EQ(c.client.ServerAddress(), "server:7777");

    // A new room meant for a server that is gone is made here after all.
    directoryA.placeAt = "nowhere:7777";
    c.client.CreateRoom("Ruang Baru");
    PumpBoth();
    ASSERT_TRUE(c.client.InRoom());
    EXPECT_EQ(c.client.ServerAddress(), "server:7777");
    EXPECT_EQ(directoryA.placed,
              (std::vector<std::string>{"Ruang Baru may move", "Ruang Baru stays"}));
}

TEST_F(Redirect, ANewRoomGoesWhereTheDirectorySaysOnce) {
    directoryA.placeAt = "b:7777";
    directoryB.placeAt = "a:7777";  // B would send it back: the placed flag stops that
    Client& c = InLobby("Adi");
    c.client.CreateRoom("Ruang Baru");
    PumpBoth();
    ASSERT_TRUE(c.client.InRoom());
    EXPECT_TRUE(c.rec.Saw("created room"));
    EXPECT_EQ(c.client.ServerAddress(), "b:7777");
    EXPECT_EQ(directoryB.placed, std::vector<std::string>{"Ruang Baru stays"});
    EXPECT_EQ(b.RoomCount(), 1);
    EXPECT_EQ(server.RoomCount(), 0);
}

// A client that does not ask to be redirected (an older one) is answered as by a lone
// server: the room held elsewhere is not found, and a new room is made here.
TEST_F(Redirect, AClientThatDoesNotFollowRedirectsIsNeverSentAway) {
    directoryA.held["Ruang"] = "b:7777";
    directoryA.placeAt = "b:7777";
    struct Old : TransportHandler {
        std::vector<ServerMessage> got;
        void OnConnected(PeerId) override {}
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t> data) override {
            for (auto& m : DecodeServerPacket(data)) got.push_back(std::move(m));
        }
    } old;
    auto end = hub.CreateEndpoint("old");
    const PeerId peer = end->Connect("server", 7777);
    auto say = [&](const ClientMessage& m) {
        end->Send(peer, Channel::Reliable, Encode(m));
        end->Flush();
        for (int i = 0; i < 3; ++i) {
            server.Service(0);
            end->Service(old, 0);
        }
    };
    say(msg::Hello{kProtocolVersion, "Lama"});
    say(msg::JoinRoom{"Ruang", ""});
    say(msg::CreateRoom{"Baru", {}});
    std::vector<std::string> seen;
    for (const auto& m : old.got)
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, msg::JoinFailed>)
                    seen.push_back("failed: " + std::string(JoinErrorName(x.reason)));
                if constexpr (std::is_same_v<T, msg::RoomJoined>) seen.push_back("in " + x.name);
                if constexpr (std::is_same_v<T, msg::Redirect>) seen.push_back("redirect");
            },
            m);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed: no such room", "in Baru"}));
}
