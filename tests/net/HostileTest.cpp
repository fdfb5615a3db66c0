// Hostile players over the in-process loopback: each attack fails and honest players
// notice nothing.
#include "NetFixture.h"
#include "net/protocol/Batch.h"
#include "net/protocol/Wire.h"
#include "net/server/ServerText.h"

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
    s.statusToken = "token-operator";
    s.maxBufferedBytes = 2 * 1024 * 1024;  // all rooms together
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
    EXPECT_TRUE(Logged("\"Lambat\" (actor 2) loopback:Lambat:"));
    EXPECT_TRUE(Logged("closed: too slow"));
    EXPECT_EQ(server.Status().at(0).players.size(), 1u);
    EXPECT_TRUE(owner.rec.Saw("left Lambat"));
}

TEST_F(Hostile, OversizedStateIsRefusedAndEveryListFitsItsMessages) {
    const auto blob = [](std::size_t n) { return Value(Bytes(n, 'x')); };
    // Five members of 15 KiB each: a joiner's welcome would pass the 64 KiB limit whole.
    std::vector<Client*> members;
    for (const char* nick : {"A1", "A2", "A3", "A4", "A5"}) {
        members.push_back(&InRoom(nick));
        members.back()->client.SetLocalPlayerProperties({{"Kostum", blob(15 * 1024)}});
        Pump();
    }
    // Past 16 KiB in total, a player's properties are refused.
    members[0]->client.SetLocalPlayerProperties({{"Lagi", blob(2 * 1024)}});
    Pump();
    EXPECT_TRUE(members[0]->rec.Saw("error: invalid argument"));
    Client& late = InRoom("Telat");
    ASSERT_EQ(late.client.PlayerList().size(), 6u);
    for (const Player* p : late.client.PlayerList())
        if (p->nickname != "Telat") {
            EXPECT_EQ(p->props.at("Kostum").AsBytes().size(), 15u * 1024) << p->nickname;
        }
    EXPECT_EQ(late.client.PlayerList()[0]->props.count("Lagi"), 0u);

    // What the lobby shows of a room is small; the lists go out in pages.
    Client& lobby = Connect("Lobi");
    lobby.client.JoinLobby();
    RoomOptions big;
    big.customProperties = {{"Peta", blob(2000)}};
    big.listedProperties = {"Peta"};
    Client& greedy = Connect("Rakus");
    greedy.client.CreateRoom("Besar", big);
    Pump();
    EXPECT_TRUE(greedy.rec.Saw("create failed: invalid room options"));
    for (int i = 0; i < 80; ++i) {
        RoomOptions o;
        o.customProperties = {{"Peta", blob(900)}};
        o.listedProperties = {"Peta"};
        Client& c = Connect("P" + std::to_string(i));
        c.client.CreateRoom("Ruang " + std::to_string(i), o);
    }
    Pump();
    members[0]->client.SetRoomProperties({{"Peta", blob(1000)}});  // not listed in Room One
    Pump();
    EXPECT_EQ(lobby.rec.lobby.size(), 81u);  // 80 rooms of 900 bytes, in pages under 64 KiB
    EXPECT_FALSE(Logged("over the message limit"));
}

TEST_F(Hostile, NoMemberCanFillTheBufferForAll) {
    Client& master = InRoom("Master");
    Client& honest = InRoom("Jujur");
    Client& spam = InRoom("Spam");
    // Buffered calls on the scene's objects come from the master client only.
    spam.client.SendRpc(3, "RPC_Chat", RpcTarget::AllBuffered, {Value("x")});
    master.client.SendRpc(3, "RPC_Cuaca", RpcTarget::AllBuffered, {Value(1)});
    Pump();
    EXPECT_TRUE(spam.rec.Saw("error: not the master client"));
    // On its own object a player fills only its share (20,000 / 16 entries).
    const auto junk = spam.client.AllocateViewId();
    spam.client.SendInstantiate(junk, "Van", {}, {});
    for (int i = 0; i < 1300; ++i)
        spam.client.SendRpc(junk, "RPC_Spam", RpcTarget::AllBuffered, {Value(i)});
    Pump();
    EXPECT_TRUE(spam.rec.Saw("error: room buffer full"));
    EXPECT_EQ(server.Status().at(0).buffered, 1u + 1250u);
    const auto bus = honest.client.AllocateViewId();
    honest.client.SendInstantiate(bus, "Bus", {}, {});
    honest.client.SendRpc(bus, "RPC_Lampu", RpcTarget::AllBuffered, {});
    Pump();
    EXPECT_FALSE(honest.rec.Saw("error: room buffer full"));
    Client& late = InRoom("Telat");
    Pump(8);
    EXPECT_TRUE(late.rec.Saw("instantiate " + std::to_string(bus) + " Bus of 2"));
    EXPECT_TRUE(late.rec.lamps[bus]);
    EXPECT_TRUE(late.rec.Saw("rpc 3 RPC_Cuaca(1) from 1"));
    EXPECT_FALSE(late.rec.Saw("rpc 3 RPC_Chat(\"x\") from 3"));
}

TEST_F(Hostile, AllRoomsTogetherKeepTheirBufferBound) {
    Client& a = InRoom("Budi", "Satu");
    Client& b = InRoom("Andi", "Dua");
    FillBuffer(a, 40, 32 * 1024);
    EXPECT_FALSE(a.rec.Saw("error: room buffer full"));
    FillBuffer(b, 40, 32 * 1024);  // 1.25 MiB each, 2 MiB in all
    EXPECT_TRUE(b.rec.Saw("error: room buffer full"));
    EXPECT_LE(server.BufferedBytes(), 2u * 1024 * 1024);
    a.client.LeaveRoom();  // a closed room gives its bytes back
    Pump();
    const auto before = server.Status().at(0).buffered;
    FillBuffer(b, 10, 32 * 1024);
    EXPECT_EQ(server.Status().at(0).buffered, before + 1 + 10);
}

TEST_F(Hostile, OneMessageLimitForWhatIsSentAndWhatIsRelayed) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    const auto bus = a.client.AllocateViewId();
    a.client.SendInstantiate(bus, "Bus", {}, {});
    const std::size_t limit = server.Settings().maxMessageBytes;
    // Find the byte array that makes the client's call exactly the limit long.
    const std::size_t overhead =
        Encode(ClientMessage{msg::Rpc{bus, RpcTarget::Others, "RPC_X", {Value(Bytes{})}}}).size();
    const Bytes exact(limit - overhead, 7), fits(limit - overhead - kRelayGrowth, 7);
    EXPECT_FALSE(a.client.SendRpc(bus, "RPC_X", RpcTarget::Others, {Value(exact)}));
    EXPECT_TRUE(a.client.SendRpc(bus, "RPC_X", RpcTarget::Others, {Value(fits)}));
    Pump();
    EXPECT_EQ(b.rec.Matching("rpc").size(), 1u);
    // A client that sends one at the limit anyway hears why instead of nothing.
    endpoints["Budi"]->Send(
        1, Channel::Bulk,
        Encode(ClientMessage{msg::Rpc{bus, RpcTarget::Others, "RPC_X", {Value(exact)}}}));
    Pump();
    EXPECT_TRUE(a.rec.Saw("error: invalid argument"));
    EXPECT_EQ(b.rec.Matching("rpc").size(), 1u);
}

TEST_F(Hostile, StatusFromAnotherMachineShowsOnlyWhatTheLobbyShows) {
    Client& a = InRoom("Budi", "Terbuka");
    Client& b = Connect("Rahasia");
    RoomOptions hidden;
    hidden.isVisible = false;
    b.client.CreateRoom("Tersembunyi", hidden);
    Pump();
    struct Reader : TransportHandler {
        std::vector<msg::Status> pages;
        void OnConnected(PeerId) override {}
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t> d) override {
            for (const auto& m : DecodeServerPacket(d))
                if (std::holds_alternative<msg::Status>(m))
                    pages.push_back(std::get<msg::Status>(m));
        }
    };
    auto ask = [&](bool local, const std::string& token) {
        auto end = hub.CreateEndpoint("penanya");
        end->SetLocal(local);
        const PeerId to = end->Connect("server", 0);
        end->Send(to, Channel::Reliable, Encode(ClientMessage{msg::StatusRequest{token}}));
        Pump();
        Reader r;
        end->Service(r, 0);
        EXPECT_EQ(r.pages.size(), 1u);
        return r.pages.empty() ? std::vector<RoomStatus>{} : r.pages[0].rooms;
    };
    const auto remote = ask(false, "tebakan");
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].name, "Terbuka");
    ASSERT_EQ(remote[0].players.size(), 1u);  // the count, and no nickname or actor
    EXPECT_EQ(remote[0].players[0], PlayerInfo{});
    EXPECT_EQ(remote[0].master, 0);
    for (const auto& full : {ask(true, ""), ask(false, "token-operator")}) {
        ASSERT_EQ(full.size(), 2u);
        EXPECT_EQ(full[0].players.at(0).nickname, "Budi");
        EXPECT_EQ(full[1].name, "Tersembunyi");
    }
    EXPECT_TRUE(Logged(", lobby view"));
    (void)a;
}

TEST_F(Hostile, PasswordGuessesAreThrottledAndCountedOnceAMinute) {
    Client& owner = Connect("Budi");
    RoomOptions locked;
    locked.password = "abc123";
    owner.client.CreateRoom("Kunci", locked);
    Pump();
    Client& guesser = Connect("Penebak");
    for (int i = 0; i < 7; ++i) {
        guesser.client.JoinRoom("Kunci", "xyz00" + std::to_string(i));
        Pump();
    }
    EXPECT_EQ(guesser.rec.Matching("join failed: wrong password").size(), 5u);
    EXPECT_EQ(guesser.rec.Matching("join failed: too many").size(), 2u);
    // Even the right password waits now, from that connection or its address...
    guesser.client.JoinRoom("Kunci", "abc123");
    Pump();
    EXPECT_EQ(guesser.rec.events.back(), "join failed: too many wrong passwords, wait");
    // ...but not from anyone else.
    Client& honest = Connect("Andi");
    honest.client.JoinRoom("Kunci", "abc123");
    Pump();
    EXPECT_TRUE(honest.client.InRoom());
    honest.client.LeaveRoom();
    hub.Advance(31);
    Pump();
    guesser.client.JoinRoom("Kunci", "abc123");
    Pump();
    EXPECT_TRUE(guesser.client.InRoom());
    hub.Advance(30);
    Pump();
    const auto lines = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("room \"Kunci\"") != std::string::npos;
    });
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Logged(
        "room \"Kunci\": 5 wrong passwords and 3 tries refused as too many in the last minute"));
}

TEST_F(Hostile, NicknamesAreUniqueInARoomSoNoOneSpeaksForAnother) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("budi");
    Client& c = InRoom("Budi");
    std::vector<std::string> names;
    for (const Player* p : c.client.PlayerList()) names.push_back(p->nickname);
    EXPECT_EQ(names, (std::vector<std::string>{"Budi", "budi (2)", "Budi (3)"}));
    EXPECT_EQ(b.client.LocalPlayer()->nickname, "budi (2)");
    EXPECT_TRUE(a.rec.Saw("entered Budi (3)"));
    // A long name keeps its suffix within the bound, cut between characters.
    std::string longName;
    while (longName.size() + 2 <= kMaxNickname) longName += "é";
    InRoom(longName);
    Client& e = InRoom(longName);
    const std::string& given = e.client.LocalPlayer()->nickname;
    EXPECT_LE(given.size(), kMaxNickname);
    EXPECT_EQ(given.substr(given.size() - 4), " (2)");
    EXPECT_TRUE(IsValidUtf8(given));
    // Names that only look like a member's are taken too; spaces at the ends go.
    const char* alike[] = {"\u0412udi", "\uff22udi", "BUDI\u00a0", "  budi "};
    for (const char* nick : alike) InRoom(nick, "Room Two");
    std::vector<std::string> two;
    for (const auto& st : server.Status())
        if (st.name == "Room Two")
            for (const auto& p : st.players) two.push_back(p.nickname);
    EXPECT_EQ(two, (std::vector<std::string>{"\u0412udi", "Budi (2)", "BUDI (3)", "budi (4)"}));
    // Invisible or text-turning characters are refused at the door.
    for (const char* hidden : {"Bu\u200bdi", "Budi\u202e", "\ufeffBudi", "Budi\u0085"}) {
        Raw r = Stalled(hidden);
        Pump();
        EXPECT_TRUE(Logged(": nickname " + Quote(hidden) +
                           ": the name has a character that is not allowed"))
            << hidden;
    }
    // The sender of a call is the stamped actor, whatever name a client writes into it.
    c.client.SendRpc(3, "RPC_Chat", RpcTarget::All, {Value("Budi"), Value("halo")});
    Pump();
    EXPECT_TRUE(a.rec.Saw("rpc 3 RPC_Chat(\"Budi\", \"halo\") from 3"));
}

TEST_F(Hostile, AThrottledGuesserStaysThrottledWhenTheRoomIsMadeAgain) {
    RoomOptions locked;
    locked.password = "abc123";
    Client& owner = Connect("Budi");
    owner.client.CreateRoom("Kunci", locked);
    Pump();
    Client& guesser = Connect("Penebak");
    for (int i = 0; i < 5; ++i) {
        guesser.client.JoinRoom("Kunci", "xyz00" + std::to_string(i));
        Pump();
    }
    // Closed and made again at once; a fresh connection from the same address.
    guesser.client.Disconnect();
    owner.client.LeaveRoom();
    Pump();
    ASSERT_TRUE(server.Status().empty());
    owner.client.CreateRoom("Kunci", locked);
    Pump();
    Client& again = Connect("Penebak");
    ASSERT_EQ(endpoints["Penebak"]->Address(), "Penebak");
    again.client.JoinRoom("Kunci", "abc123");
    Pump();
    EXPECT_EQ(again.rec.events.back(), "join failed: too many wrong passwords, wait");
}

TEST_F(Hostile, ChatIsHeldToAHumanRatePerSender) {
    Client& master = InRoom("Budi");
    Client& member = InRoom("Andi");
    const auto lines = [&](Client& c, const char* method) {
        return c.rec.Matching("rpc 3 " + std::string(method)).size();
    };
    // A burst of lines to the master: the first eight pass, the rest are dropped...
    for (int i = 0; i < 40; ++i)
        member.client.SendRpc(3, "sendChatMaster", RpcTarget::MasterClient, {Value(i)});
    Pump();
    EXPECT_EQ(lines(master, "sendChatMaster"), 8u);
    // ...then three a second.
    hub.Advance(1);
    for (int i = 0; i < 40; ++i)
        member.client.SendRpc(3, "sendChatMaster", RpcTarget::MasterClient, {Value(i)});
    Pump();
    EXPECT_EQ(lines(master, "sendChatMaster"), 11u);
    // The master relays for every member, so it may send as many times more.
    for (int i = 0; i < 40; ++i) master.client.SendRpc(3, "SendMsg", RpcTarget::All, {Value(i)});
    Pump();
    EXPECT_EQ(lines(member, "SendMsg"), 16u);
    // Buffered calls and player objects are not chat.
    const auto bus = member.client.AllocateViewId();
    member.client.SendInstantiate(bus, "Bus", {}, {});
    for (int i = 0; i < 20; ++i) member.client.SendRpc(bus, "RPC_Lampu", RpcTarget::Others, {});
    Pump();
    EXPECT_EQ(master.rec.Matching("rpc " + std::to_string(bus) + " RPC_Lampu").size(), 20u);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("over its rate: lines dropped") != std::string::npos;
                            }),
              2);
}
