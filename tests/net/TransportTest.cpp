#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "net/transport/EnetTransport.h"
#include "net/transport/LoopbackTransport.h"

using namespace kemudi::net;

namespace {

// Keeps callbacks in arrival order as short strings. last changes only on a connect, so after a
// disconnect it still names the peer that connected most recently.
struct Recorder : TransportHandler {
    std::vector<std::string> log;
    PeerId last = kNoPeer;
    void OnConnected(PeerId p) override {
        last = p;
        log.push_back("connected");
    }
    void OnDisconnected(PeerId, std::uint32_t code, bool timedOut) override {
        log.push_back((timedOut ? "timeout " : "closed ") + std::to_string(code));
    }
    void OnReceived(PeerId, Channel c, std::span<const std::uint8_t> d) override {
        // Copies the payload into the string, so the log does not depend on the span once the
        // callback returns. "lamp" on Reliable becomes "ch0 lamp".
        log.push_back("ch" + std::to_string(int(c)) + " " + std::string(d.begin(), d.end()));
    }
};

// The span points at the caller's characters and leaves out the closing zero, so the text must
// outlive it; the tests pass literals.
std::span<const std::uint8_t> Text(const char* s) {
    return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

// Pumps both sides until the condition holds or a generous deadline passes.
bool PumpUntil(Transport& a, Recorder& ra, Transport& b, Recorder& rb,
               const std::function<bool()>& done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // One thread drives both sides, so they are serviced in turn: a handshake needs replies from
    // each. The condition is tested before the deadline, so one that already holds succeeds
    // without servicing anything.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        a.Service(ra, 1);
        b.Service(rb, 1);
    }
    return true;
}

}  // namespace

TEST(EnetTransport, ChannelsDisconnectCodeAndTimeout) {
    std::string error;
    // Port 0 lets the system pick a free port, so runs don't collide; clients must then ask Port()
    // for the real one.
    auto server = EnetTransport::Listen("127.0.0.1", 0, 8, kDefaultMaxMessage, &error);
    ASSERT_TRUE(server) << error;
    ASSERT_NE(server->Port(), 0);
    auto client = EnetTransport::CreateClient();
    Recorder rs, rc;
    const PeerId toServer = client->Connect("127.0.0.1", server->Port());
    ASSERT_NE(toServer, kNoPeer);
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc,
                          [&] { return rs.log.size() == 1 && rc.log.size() == 1; }));
    EXPECT_EQ(server->ConnectFlags(rs.last), kConnectFlags);  // said with the connect request

    client->Send(toServer, Channel::Reliable, Text("lamp"));
    client->Send(toServer, Channel::Stream, Text("pose"));
    client->Send(toServer, Channel::Bulk, Text("chunk"));
    // Four entries: "connected" and the three messages. The copy below starts at begin() + 1 to
    // leave out the first.
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc, [&] { return rs.log.size() == 4; }));
    std::vector<std::string> got(rs.log.begin() + 1, rs.log.end());
    std::sort(got.begin(), got.end());  // channels are not ordered against each other
    EXPECT_EQ(got, (std::vector<std::string>{"ch0 lamp", "ch1 pose", "ch2 chunk"}));

    const PeerId toClient = rs.last;
    // 999 is passed beside the one peer that connected; the real peer must still get its message.
    server->SendToMany(std::vector<PeerId>{toClient, 999}, Channel::Reliable, Text("all"));
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc, [&] { return rc.log.size() == 2; }));
    EXPECT_EQ(rc.log[1], "ch0 all");

    client->Disconnect(toServer, 3);
    // The server's log is now connect, three messages and close; the client's is connect, "all"
    // and close. The side that asks for the disconnect also gets the callback, with its own code.
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc,
                          [&] { return rs.log.size() == 5 && rc.log.size() == 3; }));
    EXPECT_EQ(rs.log.back(), "closed 3");
    EXPECT_EQ(rc.log.back(), "closed 3");

    // A client that vanishes without a word is reported as timed out.
    auto ghost = EnetTransport::CreateClient();
    Recorder rg;
    const PeerId ghostPeer = ghost->Connect("127.0.0.1", server->Port());
    // The sixth entry is the ghost's connect, which also moves rs.last to the ghost. The timeout
    // set next relies on that.
    ASSERT_TRUE(PumpUntil(*server, rs, *ghost, rg, [&] { return rs.log.size() == 6; }));
    server->SetPeerTimeout(rs.last, 0.3);
    ghost->Drop(ghostPeer);  // forgotten without a word: a host that goes away says goodbye
    ghost.reset();
    // Never connects; it is here because PumpUntil needs a second transport to service once the
    // ghost is gone.
    auto idle = EnetTransport::CreateClient();
    Recorder ri;
    ASSERT_TRUE(PumpUntil(
        *server, rs, *idle, ri, [&] { return rs.log.size() == 7; }, 10.0));
    EXPECT_EQ(rs.log.back(), "timeout 0");
}

TEST(EnetTransport, ForgedConnectsNeverTakeTheSlotsOfRealPlayers) {
    // Each flood host sends one CONNECT and never answers the server's reply.
    struct Case {
        // The two cases swap which of the first two limits is the tight one: 4 against 100 keeps
        // 4, and 100 against 3 keeps 3.
        HandshakeLimits limits;
        std::size_t kept;
    };
    for (const Case& c : {Case{{4, 100, 3.0, 0.0, 0.0}, 4}, Case{{100, 3, 3.0, 0.0, 0.0}, 3}}) {
        std::string error;
        auto server = EnetTransport::Listen("127.0.0.1", 0, 24, kDefaultMaxMessage, &error);
        ASSERT_TRUE(server) << error;
        server->SetHandshakeLimits(c.limits);
        Recorder rs;
        std::vector<std::unique_ptr<EnetTransport>> flood;
        for (int i = 0; i < 30; ++i) {
            flood.push_back(EnetTransport::CreateClient());
            flood.back()->Connect("127.0.0.1", server->Port());
            // Flush sends the request without servicing the host. A Service call here could let
            // the host answer the server and complete the handshake. The vector keeps all 30 hosts
            // alive meanwhile.
            flood.back()->Flush();
            server->Service(rs, 0);
        }
        // Stops as soon as the expected drops are counted, 30 - 4 = 26 or 30 - 3 = 27, and gives
        // up after 20 rounds. The exact checks below catch a count that went too far.
        for (int i = 0; i < 20 && server->HandshakesDropped() < 30 - c.kept; ++i)
            server->Service(rs, 5);
        EXPECT_EQ(server->HalfOpen(), c.kept);
        EXPECT_EQ(server->HandshakesDropped(), 30 - c.kept);
        // Handshakes that are half open or dropped must not reach the handler.
        EXPECT_TRUE(rs.log.empty());

        auto honest = EnetTransport::CreateClient();
        Recorder rh;
        honest->Connect("127.0.0.1", server->Port());
        EXPECT_TRUE(PumpUntil(*server, rs, *honest, rh, [&] { return rh.log.size() == 1; }));
        // The wait above only asks for one entry, which a failed connect could also supply, so the
        // text is checked too.
        EXPECT_EQ(rh.log, std::vector<std::string>{"connected"});
    }
}

TEST(EnetTransport, ParseHostPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    };
    // Without a colon the default 7000 passed below applies. Port 0, a port above 65535, trailing
    // characters and an empty host are refused; for those rows host and port are not compared.
    const Case cases[] = {
        {"127.0.0.1:7777", true, "127.0.0.1", 7777},
        {"example.org", true, "example.org", 7000},
        {"h:0", false, "", 0},
        {"h:70000", false, "", 0},
        {"h:7x", false, "", 0},
        {":7", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string h;
        std::uint16_t p = 0;
        EXPECT_EQ(ParseHostPort(c.text, 7000, h, p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(h, c.host);
            EXPECT_EQ(p, c.port);
        }
    }
}

TEST(LoopbackTransport, OrderTimeoutsAndLoss) {
    // Time on the hub passes through Advance, so this test needs no PumpUntil and can check a
    // timeout to the hundredth of a second.
    LoopbackHub hub;
    auto server = hub.CreateEndpoint("server");
    auto a = hub.CreateEndpoint("a");
    Recorder rs, ra;
    const PeerId aToServer = a->Connect("server", 0);
    server->Service(rs, 0);
    a->Service(ra, 0);
    EXPECT_EQ(rs.log, std::vector<std::string>{"connected"});
    a->Send(aToServer, Channel::Reliable, Text("1"));
    a->Send(aToServer, Channel::Stream, Text("2"));
    // Set around a single send and cleared before the server is serviced, so the loss must be
    // decided when sending, not on delivery.
    hub.SetDropStreams(true);
    a->Send(aToServer, Channel::Stream, Text("lost"));
    hub.SetDropStreams(false);
    a->Send(aToServer, Channel::Bulk, Text("3"));
    server->Service(rs, 0);
    EXPECT_EQ(rs.log, (std::vector<std::string>{"connected", "ch0 1", "ch1 2", "ch2 3"}));

    // Severed: nothing arrives, and each side times out exactly at its own timeout.
    server->SetPeerTimeout(rs.last, 2.0);
    hub.Sever(*a);
    a->Send(aToServer, Channel::Reliable, Text("x"));
    hub.Advance(1.99);
    server->Service(rs, 0);
    // Still the four entries from before: "x" did not arrive, and 1.99 is short of the 2.0
    // timeout. The next 0.01 reaches it.
    EXPECT_EQ(rs.log.size(), 4u);
    hub.Advance(0.01);
    server->Service(rs, 0);
    EXPECT_EQ(rs.log.back(), "timeout 0");

    // A destroyed endpoint is a vanished peer; a graceful close carries its code.
    auto b = hub.CreateEndpoint("b");
    auto c = hub.CreateEndpoint("c");
    Recorder rb, rc;
    b->Connect("server", 0);
    const PeerId cToServer = c->Connect("server", 0);
    server->Service(rs, 0);
    // b goes without a goodbye, so the server learns of it only after the clock is advanced below;
    // c's close is seen at the next Service.
    b.reset();
    c->Disconnect(cToServer, 7);
    server->Service(rs, 0);
    c->Service(rc, 0);
    EXPECT_EQ(rs.log.back(), "closed 7");
    EXPECT_EQ(rc.log.back(), "closed 7");
    hub.Advance(10.0);
    server->Service(rs, 0);
    EXPECT_EQ(rs.log.back(), "timeout 0");

    // Nobody at the address.
    auto d = hub.CreateEndpoint("d");
    Recorder rd;
    // The failure is not read from Connect's result: it arrives through the handler at the next
    // Service, as a timeout with code 0.
    d->Connect("nowhere", 0);
    d->Service(rd, 0);
    EXPECT_EQ(rd.log, std::vector<std::string>{"timeout 0"});
}

// A backlog larger than one Service call takes: nothing may be lost at the cut.
TEST(EnetTransport, LongBacklogLosesNothing) {
    std::string error;
    auto server = EnetTransport::Listen("127.0.0.1", 0, 8, kDefaultMaxMessage, &error);
    ASSERT_TRUE(server) << error;
    struct Counter : TransportHandler {
        int connected = 0, received = 0;
        void OnConnected(PeerId) override { ++connected; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override { ++received; }
    } rs;
    Recorder rc;
    std::vector<std::unique_ptr<EnetTransport>> clients;
    std::vector<PeerId> peers;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(EnetTransport::CreateClient());
        peers.push_back(clients.back()->Connect("127.0.0.1", server->Port()));
    }
    // Services the server and every client, since reliable traffic needs both ends running. The
    // condition is evaluated once more on return, so success in the last round still counts.
    const auto until = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            server->Service(rs, 1);
            for (auto& c : clients) c->Service(rc, 0);
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return rs.connected == 4; }));
    // Loopback UDP lands in the server's socket at once, so the first Service call below
    // meets all of it.
    const std::uint8_t b[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        // peers[i] is the id that clients[i] got from its own Connect, so the two vectors must
        // stay in step. 4 clients times 2000 messages make the 8000 expected below.
        for (int k = 0; k < 2000; ++k) clients[i]->Send(peers[i], Channel::Reliable, b);
        clients[i]->Flush();
    }
    server->Service(rs, 0);
    ASSERT_TRUE(until([&] { return rs.received >= 8000; })) << rs.received;
    // The wait ends at 8000 or more; this exact check also fails if a message was delivered twice.
    EXPECT_EQ(rs.received, 8000);
}

// Datagrams no peer of the server can have sent are refused before ENet sees them, however
// many; the player's own traffic between them all arrives, in order.
TEST(EnetTransport, GarbageIsRefusedAndPlayersStillServed) {
    std::string error;
    auto server = EnetTransport::Listen("127.0.0.1", 0, 8, kDefaultMaxMessage, &error);
    ASSERT_TRUE(server) << error;
    auto client = EnetTransport::CreateClient();
    Recorder rs, rc;
    const PeerId toServer = client->Connect("127.0.0.1", server->Port());
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc,
                          [&] { return rs.log.size() == 1 && rc.log.size() == 1; }));
    ASSERT_EQ(server->DatagramsRefused(), 0u);

    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002u);  // 127.0.0.2
    ASSERT_EQ(bind(raw, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server->Port());
    auto send = [&](const std::vector<std::uint8_t>& d) {
        sendto(raw, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    // The first peer's slot (0) from another address, a CONNECT too short to be one, and
    // plain garbage of a few sizes.
    std::vector<std::uint8_t> connectHead(20, 0);
    connectHead[0] = 0x0F;
    connectHead[1] = 0xFF;
    connectHead[2] = 0x82;
    const std::vector<std::vector<std::uint8_t>> kinds = {
        {0x00, 0x00, 0x86, 0x00, 0x00, 0x01, 0, 0},
        connectHead,
        {},
        {0x42},
        std::vector<std::uint8_t>(8, 0xA5),
        std::vector<std::uint8_t>(1400, 0x5A)};
    std::uint64_t sent = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i, ++sent)
            send(kinds[static_cast<std::size_t>(i) % kinds.size()]);
        if (round == 0) {
            // Waiting between passes drains the socket too.
            server->Idle(0.002);
            EXPECT_EQ(server->DatagramsRefused(), 200u);
        }
        const std::string line = "line " + std::to_string(round);
        client->Send(toServer, Channel::Reliable, Text(line.c_str()));
        client->Flush();
        server->Service(rs, 0);
    }
    close(raw);
    ASSERT_TRUE(PumpUntil(*server, rs, *client, rc, [&] { return rs.log.size() == 21; }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(rs.log[static_cast<std::size_t>(i) + 1], "ch0 line " + std::to_string(i));
    EXPECT_EQ(server->DatagramsRefused(), sent);
}
