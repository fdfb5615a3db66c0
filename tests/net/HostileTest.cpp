// Hostile players over the in-process loopback: each attack fails and honest players
// notice nothing.
#include "NetFixture.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

ServerSettings Tight() {
    ServerSettings s;
    s.timeoutSeconds = 5;
    s.maxMessageBytes = 64 * 1024;
    s.maxQueuedBytesPerPeer = 1024 * 1024;  // a replay window of 256 KiB
    s.maxQueuedBytes = 4 * 1024 * 1024;
    s.byteBurst = s.bytesPerSecond = 64 * 1024 * 1024;
    s.messageBurst = 100000;
    return s;
}

class Hostile : public LoopbackNet {
protected:
    Hostile() : LoopbackNet(Tight()) {}

    // A client that speaks raw messages and never takes what it is sent.
    struct Raw {
        std::unique_ptr<LoopbackTransport> end;
        PeerId server = kNoPeer;
        void Say(const ClientMessage& m) const { end->Send(server, Channel::Reliable, Encode(m)); }
    };
    Raw Stalled(const std::string& nick) {
        Raw r{hub.CreateEndpoint(nick)};
        r.server = r.end->Connect("server", 0);
        r.Say(msg::Hello{kProtocolVersion, nick});
        return r;
    }

    // Fills the room's buffer with `calls` buffered calls of `bytes` each on a new bus.
    std::int32_t FillBuffer(Client& owner, int calls, std::size_t bytes) {
        const auto bus = owner.client.AllocateViewId();
        owner.client.SendInstantiate(bus, "Bus", {}, {});
        for (int i = 0; i < calls; ++i)
            owner.client.SendRpc(bus, "RPC_Livery", RpcTarget::OthersBuffered,
                                 {Value(i), Value(Bytes(bytes, std::uint8_t(i)))});
        Pump();
        return bus;
    }
};

}  // namespace

TEST_F(Hostile, JoinerThatNeverTakesItsReplayCostsOneWindow) {
    Client& owner = InRoom("Budi");
    FillBuffer(owner, 64, 16 * 1024);  // 1 MiB of buffer
    Raw raw = Stalled("Rakus");
    for (int i = 0; i < 200; ++i) {
        raw.Say(msg::JoinRoom{"Room One", {}});
        raw.Say(msg::LeaveRoom{});
        Pump(1);
        ASSERT_LE(server.QueuedBytes(), 256 * 1024 + 64 * 1024) << "cycle " << i;
    }
    // An honest late joiner still gets the whole buffer, in order, window by window.
    Client& late = InRoom("Citra");
    Pump(12);
    const auto calls = late.rec.Matching("rpc");
    ASSERT_EQ(calls.size(), 64u);
    EXPECT_NE(calls.front().find("RPC_Livery(0, bytes[16384])"), std::string::npos);
    EXPECT_NE(calls.back().find("RPC_Livery(63, bytes[16384])"), std::string::npos);
}

TEST_F(Hostile, MemberThatStopsTakingIsClosedAtItsBound) {
    Client& owner = InRoom("Budi");
    const auto bus = FillBuffer(owner, 1, 100);
    Raw raw = Stalled("Lambat");
    raw.Say(msg::JoinRoom{"Room One", {}});
    Pump();
    for (int i = 0; i < 100 && !Logged("closed: too slow"); ++i) {
        owner.client.SendRpc(bus, "RPC_Livery", RpcTarget::Others, {Value(Bytes(32 * 1024, 1))});
        Pump(1);
        hub.Advance(0.1);
        ASSERT_LE(server.QueuedBytes(), 1024 * 1024 + 64 * 1024);
    }
    EXPECT_TRUE(Logged("\"Lambat\" (actor 2) loopback:Lambat#"));
    EXPECT_TRUE(Logged("closed: too slow"));
    EXPECT_EQ(server.Status().at(0).players.size(), 1u);
    EXPECT_TRUE(owner.rec.Saw("left Lambat"));
}
