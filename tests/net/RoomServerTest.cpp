// Room rules over the in-process loopback, where every step is exact.
#include <cmath>

#include "NetFixture.h"
#include "net/protocol/Batch.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

using Rooms = LoopbackNet;

const NetVec3 kSpawn{10, 0, 5};
// The squares add up to about 1 (0.5 + 0.5), so this is a unit quaternion.
const NetQuat kFacing{0, 0.7071f, 0, 0.7071f};

// Spawns a vehicle for the client and returns its view id.
std::int32_t Spawn(Client& c, const std::string& templ = "Bus") {
    // The id comes from the client's own range, since SendInstantiate returns false for any other.
    // Nothing is pumped here: the caller can use the id at once, but other clients see the vehicle
    // only after the next Pump.
    const auto id = c.client.AllocateViewId();
    EXPECT_TRUE(c.client.SendInstantiate(id, templ, kSpawn, kFacing));
    return id;
}

}  // namespace

// Follows one room from creation to closing as seen by its maker, a second member and a client
// that stays in the lobby.
TEST_F(Rooms, CreateListJoinLeave) {
    Client& lobby = Connect("Lobi");
    // In the lobby before any room exists, so what it learns of Room One comes from pushed updates
    // and not from a first list.
    lobby.client.JoinLobby();
    Pump();
    EXPECT_EQ(lobby.client.State(), ClientState::JoinedLobby);

    Client& a = Connect("Budi");
    RoomOptions o;
    // Two properties with only one listed: members must see both, the lobby only Mode.
    o.customProperties = {{"Mode", Value(2)}, {"Secret", Value("hidden")}};
    o.listedProperties = {"Mode"};
    o.password = "abc123";
    ASSERT_TRUE(a.client.CreateRoom("Room One", o));
    Pump();
    // The maker hears of the creation first and of the join last, so the join is the event at the
    // back.
    EXPECT_EQ(a.rec.events.back(), "joined room");
    EXPECT_TRUE(a.rec.Saw("created room"));
    EXPECT_EQ(a.client.LocalPlayer()->actor, 1);
    // Asserted before the lookup below, because operator[] on a map would add an empty entry for a
    // missing room.
    ASSERT_EQ(lobby.rec.lobby.count("Room One"), 1u);
    const RoomInfo& listed = lobby.rec.lobby["Room One"];
    EXPECT_EQ(listed.playerCount, 1);
    // No limit was set in the options, so this is the default.
    EXPECT_EQ(listed.maxPlayers, 16);
    EXPECT_TRUE(listed.hasPassword);
    // Only the listed subset reaches the lobby, and never the password.
    EXPECT_EQ(listed.listed, (Properties{{"Mode", Value(2)}}));
    EXPECT_TRUE(Logged("room created \"Room One\""));
    EXPECT_FALSE(Logged("abc123"));

    Client& b = Connect("Andi");
    b.client.JoinRoom("Room One", "abc123");
    Pump();
    ASSERT_TRUE(b.client.InRoom());
    EXPECT_EQ(b.client.LocalPlayer()->actor, 2);
    // The unlisted property does reach a member, with the join.
    EXPECT_EQ(b.client.CurrentRoom()->props.at("Secret").AsString(), "hidden");
    EXPECT_EQ(b.client.PlayerList().size(), 2u);
    EXPECT_TRUE(a.rec.Saw("entered Andi"));
    EXPECT_EQ(lobby.rec.lobby["Room One"].playerCount, 2);
    hub.Advance(1.0);  // the count goes out at most once per stats interval
    Pump();
    // Lobi, Budi and Andi: a client that only sits in the lobby counts as a player online too.
    EXPECT_EQ(lobby.client.CountOfPlayers(), 3);

    b.client.LeaveRoom();
    Pump();
    // Leaving a room leads back to the server, not into a lobby; a client that wants the list must
    // join the lobby again.
    EXPECT_EQ(b.client.State(), ClientState::ConnectedToMaster);
    EXPECT_TRUE(b.rec.Saw("left room"));
    EXPECT_TRUE(a.rec.Saw("left Andi"));
    EXPECT_EQ(lobby.rec.lobby["Room One"].playerCount, 1);

    // The last member leaves, and that closes the room.
    a.client.LeaveRoom();
    Pump();
    // A closed room is pushed as removed with no players, so lobbies drop it.
    ASSERT_EQ(lobby.rec.lastList.size(), 1u);
    EXPECT_TRUE(lobby.rec.lastList[0].removed);
    EXPECT_EQ(lobby.rec.lobby.count("Room One"), 0u);
    EXPECT_TRUE(Logged("room closed \"Room One\""));

    // A lobby joined later lists only the rooms that exist.
    Client& c = InRoom("Citra", "Room Two");
    Client& late = Connect("Dewi");
    late.client.JoinLobby();
    Pump();
    // Room One is already closed, so the first list must hold Room Two alone, with no trace of the
    // removed one.
    EXPECT_EQ(late.rec.lobby.size(), 1u);
    EXPECT_EQ(late.rec.lobby.count("Room Two"), 1u);
    (void)c;
}

// A hidden room is told to the lobby in the same way as a closed one, with the removed flag, but
// its player count stays real.
TEST_F(Rooms, HiddenRoomLeavesTheListWithItsLastInformation) {
    Client& lobby = Connect("Lobi");
    lobby.client.JoinLobby();
    Client& a = InRoom("Budi");
    // Two separate changes are sent before a single pump, yet the last list the lobby gets has one
    // entry for the room.
    a.client.SetRoomVisible(false);
    a.client.SetRoomOpen(false);
    Pump();
    ASSERT_EQ(lobby.rec.lastList.size(), 1u);
    EXPECT_TRUE(lobby.rec.lastList[0].removed);
    EXPECT_EQ(lobby.rec.lastList[0].playerCount, 1);  // kept by the lobby, as the game expects
    EXPECT_FALSE(a.client.CurrentRoom()->isOpen);
    EXPECT_FALSE(a.client.CurrentRoom()->isVisible);
    a.client.SetRoomVisible(true);
    Pump();
    EXPECT_FALSE(lobby.rec.lastList[0].removed);
    // Showing the room again does not open it: the two flags are independent, and the closed state
    // set earlier is still there.
    EXPECT_FALSE(lobby.rec.lastList[0].isOpen);
}

// A room that hides itself because it is full stays listed as full, for the players
// already in the lobby and for those who come after; once a place frees it goes as any
// hidden room does, and comes back when the room shows itself again.
TEST_F(Rooms, AFullHiddenRoomStaysListed) {
    Client& lobby = Connect("Lobi");
    lobby.client.JoinLobby();
    Client& a = Connect("Budi");
    RoomOptions o;
    o.maxPlayers = 2;
    a.client.CreateRoom("Penuh", o);
    Pump();
    Client& b = InRoom("Andi", "Penuh");
    ASSERT_TRUE(b.client.InRoom());
    a.client.SetRoomVisible(false);  // what the game does at its capacity
    a.client.SetRoomOpen(false);
    Pump();
    ASSERT_EQ(lobby.rec.lastList.size(), 1u);
    EXPECT_FALSE(lobby.rec.lastList[0].removed);
    EXPECT_EQ(lobby.rec.lastList[0].playerCount, 2);
    EXPECT_FALSE(lobby.rec.lastList[0].isOpen);

    Client& late = Connect("Dewi");  // the one who found it full
    late.client.JoinLobby();
    Pump();
    ASSERT_EQ(late.rec.lobby.count("Penuh"), 1u);
    EXPECT_EQ(late.rec.lobby["Penuh"].playerCount, 2);
    EXPECT_EQ(late.rec.lobby["Penuh"].maxPlayers, 2);
    late.client.JoinRoom("Penuh");
    Pump();
    EXPECT_TRUE(late.rec.Saw("join failed: room closed"));

    b.client.LeaveRoom();
    Pump();
    ASSERT_EQ(lobby.rec.lastList.size(), 1u);
    EXPECT_TRUE(lobby.rec.lastList[0].removed);
    EXPECT_EQ(lobby.rec.lastList[0].playerCount, 1);
    a.client.SetRoomVisible(true);
    a.client.SetRoomOpen(true);
    Pump();
    EXPECT_FALSE(lobby.rec.lastList[0].removed);
    EXPECT_EQ(lobby.rec.lastList[0].playerCount, 1);
}

// Tries each reason for refusing a join, then the log lines they leave and a creation under a name
// in use.
TEST_F(Rooms, JoinRefusals) {
    Client& owner = Connect("Budi");
    RoomOptions locked;
    locked.password = "abc123";
    owner.client.CreateRoom("Locked", locked);
    Pump();
    // This client has to stay inside. A room without members is closed for good, and the case
    // below would then get "no such room" instead of "room closed".
    Client& closer = InRoom("Tutup", "Closed");
    closer.client.SetRoomOpen(false);
    Pump();

    struct Case {
        const char* room;
        const char* password;
        const char* expect;
    };
    const Case cases[] = {
        {"Locked", "abc123", "joined room"},
        {"Locked", "abc124", "join failed: wrong password"},
        {"Locked", "", "join failed: wrong password"},
        {"Locked", "ABC123", "join failed: wrong password"},
        {"Closed", "", "join failed: room closed"},
        {"Nowhere", "", "join failed: no such room"},
    };
    // A new client for each case, so the last event can only come from this one try.
    for (const auto& c : cases) {
        Client& j = Connect(std::string("joiner ") + c.password);
        j.client.JoinRoom(c.room, c.password);
        Pump();
        EXPECT_EQ(j.rec.events.back(), c.expect) << c.room << " / " << c.password;
        if (std::string(c.expect) != "joined room") {
            // A refused join costs the client nothing but the try: it is still connected and can
            // ask again.
            EXPECT_EQ(j.client.State(), ClientState::ConnectedToMaster);
            // Wrong passwords are counted in a line a minute per room instead.
            if (c.room != std::string("Locked")) {
                EXPECT_TRUE(Logged(std::string("join refused \"") + c.room + "\""));
            }
        }
        // The joiner goes away, so the one who got into Locked does not change what later cases
        // find there.
        j.client.Disconnect();
        Pump();
    }

    // Wrong passwords are reported as a total, which is due after a minute. The three are
    // "abc124", the empty one and "ABC123"; the refusals for Closed and Nowhere belong to other
    // rooms and do not count here.
    hub.Advance(60);
    Pump();
    EXPECT_TRUE(Logged("room \"Locked\": 3 wrong passwords and 0 tries refused"));
    EXPECT_FALSE(Logged("join refused \"Locked\""));

    Client& dup = Connect("Dup");
    // No password is given, and none would help: the owner is still in the room, so its name is
    // taken.
    dup.client.CreateRoom("Locked");
    Pump();
    EXPECT_EQ(dup.rec.events.back(), "create failed: room name taken");
}

TEST_F(Rooms, SeventeenthPlayerIsRefused) {
    // Sixteen is the default limit of a room, so these players fill it exactly.
    for (int i = 1; i <= 16; ++i) InRoom("P" + std::to_string(i));
    EXPECT_EQ(clients.front()->client.CurrentRoom()->PlayerCount(), 16);
    Client& late = Connect("P17");
    late.client.JoinRoom("Room One");
    Pump();
    EXPECT_EQ(late.rec.events.back(), "join failed: room full");
    EXPECT_EQ(server.Status().at(0).players.size(), 16u);

    // One leaves; the seventeenth gets in with the next free actor number.
    clients[3]->client.LeaveRoom();
    Pump();
    late.client.JoinRoom("Room One");
    Pump();
    ASSERT_TRUE(late.client.InRoom());
    // The refused try used up no number, and the 4 of the player who left is not given out again:
    // after 16 comes 17.
    EXPECT_EQ(late.client.LocalPlayer()->actor, 17);
}

// The actors are 1, 2 and 3. The master goes once by leaving the room and once by disconnecting,
// and both ways must pass the role to the lowest number left.
TEST_F(Rooms, MasterIsLowestActorAndIsHandedOver) {
    Client& a = InRoom("A");
    Client& b = InRoom("B");
    Client& c = InRoom("C");
    EXPECT_TRUE(a.client.IsMasterClient());
    EXPECT_EQ(c.client.MasterClient()->nickname, "A");
    a.client.LeaveRoom();
    Pump();
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_TRUE(c.rec.Saw("master is B"));
    b.client.Disconnect();
    Pump();
    EXPECT_TRUE(c.client.IsMasterClient());
    // The server names the master by actor number, so this agrees with what C believes of itself.
    EXPECT_EQ(server.Status().at(0).master, 3);
}

TEST_F(Rooms, KickOnlyFromTheMaster) {
    Client& master = InRoom("Budi");
    Client& other = InRoom("Andi");
    Client& victim = InRoom("Citra");
    // A copy, so both kicks name the same player whatever becomes of the victim's own client in
    // between.
    const Player target = *victim.client.LocalPlayer();

    // The client library sends the request even though this player is not the master; it is the
    // server that refuses it, as its log shows.
    other.client.CloseConnection(target);
    Pump();
    EXPECT_EQ(other.rec.events.back(), "error: not the master client");
    EXPECT_TRUE(victim.client.InRoom());
    EXPECT_TRUE(Logged("kick refused"));

    master.client.CloseConnection(target);
    Pump();
    // A kick ends the whole connection, not just the stay in the room.
    EXPECT_EQ(victim.client.State(), ClientState::Disconnected);
    EXPECT_EQ(victim.rec.events.back(), "disconnected: kicked");
    EXPECT_TRUE(master.rec.Saw("left Citra"));
    EXPECT_TRUE(other.rec.Saw("left Citra"));
    // The number in the log is the actor number: Citra came third.
    EXPECT_TRUE(Logged("kick #3 \"Citra\""));
    EXPECT_EQ(master.client.CurrentRoom()->PlayerCount(), 2);
}

TEST_F(Rooms, LateJoinerGetsInstantiationsAndBufferedCallsInOrder) {
    Client& a = InRoom("Budi");
    const auto bus = Spawn(a);
    // On, off, on: an odd number of toggles ends where a single one does, so one kept call can
    // stand for the three.
    for (int i = 0; i < 3; ++i) a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::AllBuffered, {});
    a.client.SendRpc(bus, "RPC_Sirene", RpcTarget::OthersBuffered, {Value(2)});
    a.client.SendRpc(bus, "RPC_Bel", RpcTarget::Others, {});  // not buffered: gone
    a.client.SendRpc(bus, "RPC_SendMessage", RpcTarget::OthersBuffered, {Value(Bytes{1, 2, 3})});
    Pump();
    EXPECT_TRUE(a.rec.lamps[bus]);  // the sender's copy changed through the echoed calls

    // Joins after everything was sent, so all it hears about the bus is replayed by the server.
    Client& b = InRoom("Andi");
    const std::string id = std::to_string(bus);
    // The whole list is compared, not single lines. This proves the order, with the object before
    // the calls made on it, and also that RPC_Bel is not replayed.
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{
                                "master server",
                                "joined room",
                                "instantiate " + id + " Bus of 1",
                                "rpc " + id + " RPC_Lampu() from 1",  // three toggles kept as one
                                "rpc " + id + " RPC_Sirene(2) from 1",
                                "rpc " + id + " RPC_SendMessage(bytes[3]) from 1",
                            }));
    EXPECT_TRUE(b.rec.lamps[bus]);  // three toggles end "on"
}

TEST_F(Rooms, LeaversObjectsAndCallsAreGone) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    const auto busA = Spawn(a);
    const auto busB = Spawn(b, "Van");
    a.client.SendRpc(busA, "RPC_Lampu", RpcTarget::AllBuffered, {});
    b.client.SendRpc(busB, "RPC_Lampu", RpcTarget::AllBuffered, {});
    // No player owns this object, so it outlives B. The buffered call must still go with B,
    // because calls are dropped by their sender as well as by their object.
    b.client.SendRpc(7, "RPC_Scene", RpcTarget::AllBuffered, {});  // a scene object's buffered call
    Pump();
    // Only the other player's vehicle is recorded: a client gets no instantiation event for its
    // own.
    EXPECT_EQ(a.rec.objects, std::vector<std::int32_t>{busB});

    b.client.LeaveRoom();
    Pump();
    EXPECT_TRUE(a.rec.Saw("destroy " + std::to_string(busB)));
    EXPECT_TRUE(a.rec.objects.empty());
    EXPECT_TRUE(b.rec.Saw("destroy " + std::to_string(busA)));  // the leaver drops every copy

    Client& c = InRoom("Citra");
    EXPECT_EQ(c.rec.Matching("instantiate"),
              std::vector<std::string>{"instantiate " + std::to_string(busA) + " Bus of 1"});
    EXPECT_EQ(c.rec.Matching("rpc"),
              std::vector<std::string>{"rpc " + std::to_string(busA) + " RPC_Lampu() from 1"});
    // The bus and its lamp call. Of the five entries kept before, B's van, its lamp call and the
    // scene call are gone.
    EXPECT_EQ(server.Status().at(0).buffered, 2u);
}

// B makes the calls because it is neither the master nor the last to join. Sender, master and
// bystander are then three different clients and each target gives its own pattern.
TEST_F(Rooms, CallTargets) {
    Client& master = InRoom("M");
    Client& b = InRoom("B");
    Client& c = InRoom("C");
    const auto view = Spawn(b);
    Pump();
    struct Case {
        RpcTarget target;
        // Whether the master, the sender B and the bystander C should get the call. For Others
        // that is true, false, true.
        bool m, b, c;
    };
    const Case cases[] = {
        {RpcTarget::All, true, true, true},
        {RpcTarget::AllBuffered, true, true, true},
        {RpcTarget::Others, true, false, true},
        {RpcTarget::OthersBuffered, true, false, true},
        {RpcTarget::MasterClient, true, false, false},
    };
    for (const auto& k : cases) {
        // The target is part of the method name, so a line recorded in an earlier case cannot
        // satisfy a later one.
        const std::string method = "Call" + std::string(RpcTargetName(k.target));
        b.client.SendRpc(view, method, k.target, {});
        Pump();
        const std::string line = "rpc " + std::to_string(view) + " " + method + "() from 2";
        EXPECT_EQ(master.rec.Saw(line), k.m) << method;
        EXPECT_EQ(b.rec.Saw(line), k.b) << method;
        EXPECT_EQ(c.rec.Saw(line), k.c) << method;
    }
    // The master's own call to the master comes back through the relay (the chat does this).
    master.client.SendRpc(5, "sendChatMaster", RpcTarget::MasterClient,
                          {Value(true), Value("hai"), Value("M")});
    Pump();
    // The sender is the master here and still gets the call, stamped with its own actor number.
    EXPECT_TRUE(master.rec.Saw("rpc 5 sendChatMaster(true, \"hai\", \"M\") from 1"));
    EXPECT_FALSE(c.rec.Saw("rpc 5 sendChatMaster(true, \"hai\", \"M\") from 1"));
}

TEST_F(Rooms, OnlyTheOwnerCallsAndStreamsOnAPlayerObject) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    const auto bus = Spawn(a);
    Pump();
    const std::string id = std::to_string(bus);

    // A refused call must leave nothing behind: the sender gets an error, the owner hears nothing
    // and the buffer does not grow for later joiners.
    b.client.SendRpc(bus, "RPC_Lampu", RpcTarget::AllBuffered, {});
    Pump();
    EXPECT_EQ(b.rec.events.back(), "error: not the owner");
    EXPECT_TRUE(a.rec.Matching("rpc").empty());
    EXPECT_EQ(server.Status().at(0).buffered, 1u);  // the instantiation only

    // Streams follow the same ownership rule as calls.
    b.client.SendStream(bus, {Value(1.0f)});
    Pump();
    EXPECT_EQ(b.rec.events.back(), "error: not the owner");
    EXPECT_TRUE(a.rec.Matching("stream").empty());

    // Instantiating in someone else's id range is refused too.
    b.client.SendInstantiate(bus + 1, "Bus", kSpawn,
                             kFacing);  // client-side refuses: not its range
    // The false comes from the client itself: the id next to Budi's bus lies in Budi's range, so
    // Andi's client refuses it before anything is sent.
    EXPECT_FALSE(b.client.SendInstantiate(bus + 1, "Bus", kSpawn, kFacing));

    // Scene objects take anyone's calls, stamped with the true sender.
    b.client.SendRpc(5, "SendMsgConnectionMaster", RpcTarget::MasterClient, {Value("Andi")});
    Pump();
    // View 5 is no player's object, so the ownership rule does not apply. The call goes to the
    // master with actor 2 as its sender.
    EXPECT_TRUE(a.rec.Saw("rpc 5 SendMsgConnectionMaster(\"Andi\") from 2"));
}

// The client checks values before it encodes them and answers with false, so a mistake in the game
// does not count against it as bad input on the server.
TEST_F(Rooms, ValuesThatCannotTravelAreNotSent) {
    Client& a = InRoom("Budi");
    const auto bus = Spawn(a);
    const float nan = std::nanf("");
    EXPECT_FALSE(a.client.SendRpc(bus, "SetSuspension", RpcTarget::OthersBuffered, {Value(nan)}));
    // The NaN sits inside a vector here, so the check has to look at the components too.
    EXPECT_FALSE(a.client.SendStream(bus, {Value(NetVec3{0, nan, 0})}));
    // The id is properly allocated, which leaves the NaN in the position as the only reason to
    // refuse.
    EXPECT_FALSE(a.client.SendInstantiate(a.client.AllocateViewId(), "Bus", {nan, 0, 0}, kFacing));
    // One character more than a method name may have.
    EXPECT_FALSE(a.client.SendRpc(bus, std::string(kMaxMethodName + 1, 'm'), RpcTarget::All, {}));
    Pump();
    // Had any of the four been sent, the server would have answered with this error.
    EXPECT_FALSE(a.rec.Saw("error: malformed message"));
}

TEST_F(Rooms, StreamValuesArriveInOrderFromTheOwnerOnly) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    const auto bus = Spawn(a);
    // All three are sent before the pump. The counter is in the first value and in the vector's z,
    // so a lost, merged or reordered stream shows in the text.
    for (int i = 0; i < 3; ++i)
        a.client.SendStream(bus, {Value(0.1f * i), Value(1.0f), Value(false), Value(0.5f),
                                  Value(NetVec3{1, 2, float(i)}), Value(NetQuat{0, 0, 0, 1})});
    Pump();
    const std::string id = std::to_string(bus);
    EXPECT_EQ(b.rec.Matching("stream"),
              (std::vector<std::string>{
                  "stream " + id + "(0f, 1f, false, 0.5f, (1, 2, 0), (0, 0, 0, 1)) from 1",
                  "stream " + id + "(0.1f, 1f, false, 0.5f, (1, 2, 1), (0, 0, 0, 1)) from 1",
                  "stream " + id + "(0.2f, 1f, false, 0.5f, (1, 2, 2), (0, 0, 0, 1)) from 1",
              }));
    EXPECT_TRUE(a.rec.Matching("stream").empty());  // not echoed to the owner
}

TEST_F(Rooms, VanishedClientIsTimedOutAndReportedAsLeft) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    // Left behind on purpose: a timeout must remove the player's objects just as a normal leave
    // does.
    const auto van = Spawn(b, "Van");
    Pump();
    hub.Sever(*endpoints["Andi"]);  // no goodbye, no more packets
    // The limit is 5 seconds. At 4.9 the player is still counted, and the 0.1 added below reaches
    // the limit exactly.
    hub.Advance(4.9);
    Pump();
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 2);
    hub.Advance(0.1);
    Pump();
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 1);
    EXPECT_TRUE(a.rec.Saw("left Andi"));
    EXPECT_TRUE(a.rec.Saw("destroy " + std::to_string(van)));
    // The cut is noticed on both sides: the client finds the silence out for itself, since no
    // message can reach it.
    EXPECT_EQ(b.rec.events.back(), "disconnected: timeout");
    EXPECT_TRUE(Logged("\"Andi\" closed: timed out"));
    EXPECT_EQ(server.PlayersOnline(), 1);
}

TEST_F(Rooms, ReconnectAfterADisconnect) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    b.client.Disconnect();
    Pump();
    EXPECT_EQ(b.client.State(), ClientState::Disconnected);
    EXPECT_EQ(b.rec.events.back(), "disconnected: left");
    EXPECT_TRUE(a.rec.Saw("left Andi"));

    // The same client object is used again, and a second Connect after a disconnect has to start
    // afresh.
    ClientSettings cs;
    cs.host = "server";
    ASSERT_TRUE(b.client.Connect(cs));
    Pump();
    ASSERT_EQ(b.client.State(), ClientState::ConnectedToMaster);
    // Reconnecting does not bring the old room back; it has to be joined like any other.
    b.client.JoinRoom("Room One");
    Pump();
    ASSERT_TRUE(b.client.InRoom());
    EXPECT_EQ(b.client.LocalPlayer()->actor, 3);  // actor numbers are never reused in a room
    // One for the first join and one for the return, which the others see as a new player.
    EXPECT_EQ(a.rec.Matching("entered Andi").size(), 2u);
}

TEST_F(Rooms, PropertiesReachEveryMember) {
    Client& a = InRoom("Budi");
    Client& b = InRoom("Andi");
    // A player who is not the master may set his own properties.
    b.client.SetLocalPlayerProperties({{"VehicleID", Value(3)}});
    a.client.SetRoomProperties({{"Mode", Value("race")}});
    Pump();
    // The one who set a property is checked as well: he gets the change back as an event like
    // everyone else.
    for (Client* c : {&a, &b}) {
        EXPECT_TRUE(c->rec.Saw("player Andi VehicleID=3"));
        EXPECT_TRUE(c->rec.Saw("room Mode=\"race\""));
        // The players are keyed by actor number, so 2 is Andi.
        EXPECT_EQ(c->client.CurrentRoom()->players.at(2).props.at("VehicleID").AsInt(), 3);
    }
    // Joins after the changes and so got no event for them; the values must come with the room's
    // state.
    Client& c = InRoom("Citra");
    EXPECT_EQ(c.client.CurrentRoom()->players.at(2).props.at("VehicleID").AsInt(), 3);
    EXPECT_EQ(c.client.CurrentRoom()->props.at("Mode").AsString(), "race");
}

TEST_F(Rooms, PlayersOnlineCountIsPushed) {
    Client& a = Connect("Budi");
    Connect("Andi");
    hub.Advance(1.0);
    Pump();
    EXPECT_EQ(a.client.CountOfPlayers(), 2);
    // Comes and goes before the next count is due, so the pushed number must be 2 again, not 3.
    Connect("Citra").client.Disconnect();
    hub.Advance(1.0);
    Pump();
    EXPECT_EQ(a.client.CountOfPlayers(), 2);
    EXPECT_EQ(server.PlayersOnline(), 2);
}

// A raw endpoint that speaks bytes, for what the client library would never send. It keeps
// no room clock unless told to, so only what it asks for comes back.
class RawPeer {
public:
    // By default it reads batches but asks for no clock. Pass 0 to act as a client that reads one
    // message a packet, or kConnectFlags to hear the clock as well.
    explicit RawPeer(LoopbackHub& hub, std::uint32_t flags = kConnectReadsBatches)
        : ep_(hub.CreateEndpoint("raw")) {
        // Must come before Connect, since the flags are told to the server when the connection is
        // made.
        ep_->SetConnectFlags(flags);
        peer_ = ep_->Connect("server", 0);
    }
    void Send(const Bytes& b, Channel ch = Channel::Reliable) { ep_->Send(peer_, ch, b); }
    void Send(const ClientMessage& m) { Send(Encode(m)); }
    // The fixture's Pump does not know this endpoint. A test has to call this itself, in turn with
    // the server, or nothing arrives and closed() stays false.
    void Service() { ep_->Service(rec_, 0); }
    std::vector<ServerMessage> received() const { return rec_.got; }
    bool closed() const { return rec_.closed; }
    int packets() const { return rec_.packets; }

    // Picks the messages of one type in the order they came and returns copies, so the result
    // stays valid while more arrive.
    template <class T> std::vector<T> Of() const {
        std::vector<T> out;
        for (const auto& m : rec_.got)
            if (auto* p = std::get_if<T>(&m)) out.push_back(*p);
        return out;
    }

private:
    struct Rec : TransportHandler {
        std::vector<ServerMessage> got;
        bool closed = false;
        int packets = 0;
        void OnConnected(PeerId) override {}
        void OnDisconnected(PeerId, std::uint32_t, bool) override { closed = true; }
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t> d) override {
            // Counted once however many messages the packet holds. Comparing this with the number
            // of messages shows whether the server batched.
            ++packets;
            for (auto& m : DecodeServerPacket(d)) got.push_back(std::move(m));
        }
    } rec_;
    std::unique_ptr<LoopbackTransport> ep_;
    PeerId peer_;
};

TEST_F(Rooms, OtherVersionIsRefusedWithAReason) {
    RawPeer raw(hub);
    // A correct hello is encoded first and then one byte is changed, because the message itself
    // always goes out in today's form.
    Bytes hello = Encode(ClientMessage{msg::Hello{kProtocolVersion, "Lama"}});
    // This byte is read as the protocol version. It goes from 1 to 2, the two numbers in the text
    // expected below.
    hello[5] = static_cast<std::uint8_t>(kProtocolVersion + 1);
    raw.Send(hello);
    for (int i = 0; i < 3; ++i) {
        server.Service(0);
        raw.Service();
    }
    // The reason must arrive before the connection ends, or the player could not be told why.
    auto closing = raw.Of<msg::Closing>();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].cause, CloseCause::VersionMismatch);
    EXPECT_EQ(closing[0].text, "server speaks protocol 1, client 2");
    EXPECT_TRUE(raw.closed());
}

// A client built before batching says nothing of batches when it connects and reads one
// message a packet: it still gets everything, each message in a packet of its own.
TEST_F(Rooms, ClientsThatReadNoBatchesGetOneMessageAPacket) {
    Client& a = InRoom("Budi");
    const auto bus = Spawn(a);
    // Four different methods, so each stays in the buffer as a call of its own.
    for (const char* call : {"RPC_Sirene", "RPC_Pintu", "RPC_Wiper", "RPC_Strobo"})
        a.client.SendRpc(bus, call, RpcTarget::AllBuffered, {Value(1)});
    Pump();
    for (bool reads : {false, true}) {
        // The flag is the only difference that matters between the two rounds; both peers must get
        // the same content.
        RawPeer raw(hub, reads ? kConnectReadsBatches : 0);
        raw.Send(ClientMessage{msg::Hello{kProtocolVersion, reads ? "Baru" : "Lama"}});
        raw.Send(ClientMessage{msg::JoinRoom{"Room One", {}}});
        for (int i = 0; i < 3; ++i) {
            server.Service(0);
            raw.Service();
        }
        // Welcome, the join answer, the bus and its four calls.
        ASSERT_EQ(raw.Of<msg::Instantiated>().size(), 1u) << reads;
        EXPECT_EQ(raw.Of<msg::RpcEvent>().size(), 4u) << reads;
        // At least seven messages come back. Without batches that means as many packets as
        // messages, with them fewer.
        if (reads)
            EXPECT_LT(raw.packets(), static_cast<int>(raw.received().size()));
        else
            EXPECT_EQ(raw.packets(), static_cast<int>(raw.received().size()));
    }
}

// Members hear their room's clock when they join and every few seconds after, and send
// their streams on its beats: two members who joined and began streaming at different
// times send on the same steps. Another room's beats fall elsewhere; a client that keeps
// no clock is sent none.
TEST_F(Rooms, MembersStreamOnTheBeatsOfTheirRoomsClock) {
    Client& a = InRoom("Budi");
    // An odd delay, so the two members do not join at the same point of a beat and cannot agree by
    // chance.
    hub.Advance(0.537);
    Client& b = InRoom("Sari");
    Client& c = InRoom("Andi", "Room Two");
    // The first keeps the default flags and should hear no clock; the second asks for it.
    RawPeer older(hub), keeper(hub, kConnectFlags);
    for (RawPeer* p : {&older, &keeper}) {
        p->Send(ClientMessage{msg::Hello{kProtocolVersion, p == &older ? "Lama" : "Baru"}});
        p->Send(ClientMessage{msg::JoinRoom{"Room One", {}}});
    }
    std::vector<int> dueA, dueB, dueC;
    // Six seconds in steps of 1 ms. That is long enough for the clock sent at the join and the
    // next one 5 seconds later.
    for (int ms = 0; ms < 6000; ++ms) {
        hub.Advance(0.001);
        Pump(1);
        older.Service();
        keeper.Service();
        // Beats are gathered during the first second only; the rest of the loop just lets time
        // pass for the clock messages.
        if (ms >= 1000) continue;
        if (a.client.StreamsDue()) dueA.push_back(ms);
        // The time is tested first, so B is not even asked before 237 ms. That makes it start
        // streaming later than A, in the middle of a beat.
        if (ms >= 237 && b.client.StreamsDue()) dueB.push_back(ms);
        if (c.client.StreamsDue()) dueC.push_back(ms);
    }
    // Ten in 1000 ms, so a beat comes every 100 ms.
    ASSERT_EQ(dueA.size(), 10u);
    // Drops A's beats from before B started, so the two lists cover the same time and can be
    // compared step by step.
    std::erase_if(dueA, [&](int ms) { return ms < dueB.front(); });
    EXPECT_EQ(dueA, dueB);
    // From 237 to 1000 ms there are 763 ms, room for at least seven beats; the equality above is
    // thus not won by lists that are nearly empty.
    EXPECT_GE(dueA.size(), 7u);
    ASSERT_EQ(dueC.size(), 10u);
    EXPECT_GE(std::abs(dueC[0] - dueA[0]), 10);  // rooms' beats at least a pass apart
    EXPECT_TRUE(older.Of<msg::RoomClock>().empty());
    const auto heard = keeper.Of<msg::RoomClock>();
    ASSERT_EQ(heard.size(), 2u);  // at the join, and 5 s later
    // The interval is in seconds and the clock in milliseconds, hence the factor. The last
    // argument allows a second either way.
    EXPECT_NEAR(heard[1].ms - heard[0].ms, 1000 * RoomServer::kRoomClockEvery, 1000);
}

TEST_F(Rooms, KickedClientHearsWhy) {
    Client& master = InRoom("Budi");
    Client& victim = InRoom("Andi");
    master.client.CloseConnection(*victim.client.LocalPlayer());
    Pump();
    // The cause and its text can still be read after the connection has ended.
    EXPECT_EQ(victim.client.LastCloseCause(), CloseCause::Kicked);
    EXPECT_EQ(victim.client.LastCloseText(), "kicked by the master client");
}

// The client against a scripted server: a bulk call may overtake its object's
// instantiation (another channel); it is held until the object exists.
TEST(RoomClientAlone, BulkCallBeforeItsObjectIsHeldUntilTheObjectArrives) {
    LoopbackHub hub;
    // A bare endpoint without a RoomServer behind it, so the test decides what is sent, on which
    // channel and in which order.
    auto server = hub.CreateEndpoint("server");
    Client c([&] { return std::unique_ptr<Transport>(hub.CreateEndpoint("c")); });
    // Keeps the id of the connected client, which is needed to send to it, and ignores everything
    // the client says.
    struct Accept : TransportHandler {
        PeerId peer = kNoPeer;
        void OnConnected(PeerId p) override { peer = p; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override {}
    } accept;
    ClientSettings cs;
    cs.host = "server";
    c.client.Connect(cs);
    // The server side goes first: this accepts the connection and fills in accept.peer, and the
    // client learns of it in the next line.
    server->Service(accept, 0);
    c.client.Service();
    // Each message is handled by the client before the next is sent, so the order of the calls
    // below is the order of arrival.
    auto say = [&](const ServerMessage& m, Channel ch = Channel::Reliable) {
        server->Send(accept.peer, ch, Encode(m));
        c.client.Service();
    };
    say(msg::Welcome{});
    // This request gets no real answer; the RoomJoined below plays the server's part.
    c.client.JoinRoom("r");
    say(msg::RoomJoined{
        "r", 1, 2, 16, true, true, false, false, {}, {}, {{1, "me", {}}, {2, "Andi", {}}}});
    // Sent by Andi, who is in the room, for an object that has not been announced yet.
    say(msg::RpcEvent{2, 2001, "RPC_SendMessage", {Value(Bytes{1, 2})}}, Channel::Bulk);
    say(msg::RpcEvent{3, 3001, "RPC_SendMessage", {Value(Bytes{3})}},
        Channel::Bulk);  // nobody's: dropped
    // Held back silently: neither call may be reported while its object is missing.
    EXPECT_TRUE(c.rec.Matching("rpc").empty());
    say(msg::Instantiated{2, 2001, "Bus", {}, {}});
    // Arrival of the object releases the call at once, and the call comes after the instantiation.
    EXPECT_EQ(c.rec.events.back(), "rpc 2001 RPC_SendMessage(bytes[2]) from 2");
    // The call for 3001 stays out: its sender, actor 3, is not among the two players of the room.
    EXPECT_EQ(c.rec.Matching("rpc").size(), 1u);
}

TEST_F(Rooms, BadInputDropsThePacketThenThePeerNeverTheServer) {
    Client& a = InRoom("Budi");
    RawPeer raw(hub);
    raw.Send(ClientMessage{msg::JoinLobby{}});  // before hello: closed at once
    for (int i = 0; i < 3; ++i) {
        server.Service(0);
        raw.Service();
    }
    EXPECT_TRUE(raw.closed());

    // This peer says hello properly, so that what follows is judged as bad input and not as a
    // missing hello.
    RawPeer junk(hub);
    junk.Send(ClientMessage{msg::Hello{kProtocolVersion, "Junk"}});
    for (int i = 0; i < 3; ++i) {
        server.Service(0);
        junk.Service();
    }
    // Bytes that do not decode to a message. A single such packet costs the sender an error and no
    // more.
    junk.Send(Bytes{0x0C, 1, 2});
    for (int i = 0; i < 3; ++i) {
        server.Service(0);
        junk.Service();
    }
    ASSERT_EQ(junk.Of<msg::Error>().size(), 1u);
    EXPECT_EQ(junk.Of<msg::Error>()[0].code, ErrorCode::Malformed);
    EXPECT_FALSE(junk.closed());
    // Further bad packets use up the server's patience, and the peer is closed with the cause
    // named.
    for (int i = 0; i < 20; ++i) junk.Send(Bytes{0xFF});
    for (int i = 0; i < 3; ++i) {
        server.Service(0);
        junk.Service();
    }
    EXPECT_TRUE(junk.closed());
    EXPECT_EQ(junk.Of<msg::Closing>().at(0).cause, CloseCause::Malformed);

    // The room carries on.
    const auto bus = Spawn(a);
    a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::All, {});
    Pump();
    EXPECT_TRUE(a.rec.lamps[bus]);
}

TEST_F(Rooms, RateLimitRefusesThenCloses) {
    Client& a = InRoom("Budi");
    const auto bus = Spawn(a);
    Pump();
    // Read from the settings, so the counts below follow if the limit is changed.
    const auto burst = static_cast<int>(server.Settings().messageBurst);
    // Five more than the burst, so some are refused even if nothing had been sent before. With a
    // burst of 100, for example, 97 would come back.
    for (int i = 0; i < burst + 5; ++i) a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::All, {});
    Pump();
    EXPECT_TRUE(a.rec.Saw("error: rate limited"));
    // Hello, create and spawn took three.
    EXPECT_EQ(static_cast<int>(a.rec.Matching("rpc").size()), burst - 3);
    hub.Advance(1.0);  // the bucket refills
    a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::All, {});
    Pump();
    // One more than before: burst - 3 from the first round plus the single call after the refill.
    EXPECT_EQ(static_cast<int>(a.rec.Matching("rpc").size()), burst - 2);

    const int flood = server.Settings().floodLimit;
    // The bucket holds at most burst messages, so at least flood + 1 of these are refused. That is
    // over the limit, and the server closes the connection instead of only refusing.
    for (int i = 0; i < burst + flood + 1; ++i)
        a.client.SendRpc(bus, "RPC_Lampu", RpcTarget::All, {});
    Pump();
    EXPECT_EQ(a.rec.events.back(), "disconnected: flooding");
}

TEST_F(Rooms, SilentConnectionsAreClosed) {
    RawPeer mute(hub);  // never says hello
    Client& idle = Connect("Diam");
    // Only the time for a hello runs out here. Diam has said his and must stay connected, which
    // shows that the two limits are separate.
    hub.Advance(server.Settings().helloSeconds);
    for (int i = 0; i < 3; ++i) {
        // One round at a time, because the raw peer has to be serviced by hand between the
        // server's turns.
        Pump(1);
        mute.Service();
    }
    EXPECT_TRUE(mute.closed());
    EXPECT_EQ(idle.client.State(), ClientState::ConnectedToMaster);
    // Diam is in no room and sends nothing of his own, so a good hello does not keep him connected
    // for ever.
    hub.Advance(server.Settings().idleSeconds);
    Pump();
    EXPECT_EQ(idle.rec.events.back(), "disconnected: idle");
}
