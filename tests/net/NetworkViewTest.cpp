// Network views on the engine runtime: networked instantiation, calls dispatched to the
// components' methods, streams written after LateUpdate and read in the network phase.
#include <cmath>

#include <nlohmann/json.hpp>

#include "NetFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateDump.h"
#include "engine/core/Templates.h"
#include "net/views/NetStream.h"
#include "net/views/NetworkService.h"
#include "net/views/NetworkView.h"

using namespace kemudi;
using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

class Lamp : public Behaviour {
public:
    bool isShowing = false;
    int sirene = -1;
    // Stays -1 when Awake finds no view, which tells that case from 0, the id of a view outside a
    // room.
    int awakeViewId = -1;
    std::vector<std::string> stamps;
    void RPC_Lampu() { isShowing = !isShowing; }
    void RPC_Sirene(int nomor) { sirene = nomor; }
    // The caller sends the text alone; info is filled in on the receiving side. A call of
    // Stamp("hai") by Andi records "hai from Andi", and a null sender gives "?".
    void Stamp(const std::string& text, const RpcInfo& info) {
        stamps.push_back(text + " from " + (info.sender ? info.sender->nickname : "?"));
    }

private:
    // Copies the id at this moment, so a test can tell whether it was set before the components
    // woke or only afterwards.
    void Awake() override {
        if (auto* view = GetComponent<NetworkView>()) awakeViewId = view->viewID;
    }
};
KEMUDI_RPC(Lamp, RPC_Lampu);
KEMUDI_RPC(Lamp, RPC_Sirene);
KEMUDI_RPC(Lamp, Stamp);

// Writes (steer, jump, position, rotation); copies keep what they read.
class Pose : public Behaviour, public StreamObserver {
public:
    float steer = 0;
    bool jump = false;
    // Gains one entry per packet read, so its size counts packets as well.
    std::vector<Vec3> received;
    void OnStreamWrite(NetStream& s) override {
        s.Write(steer);
        s.Write(jump);
        s.Write(transform().Position());
        s.Write(transform().Rotation());
    }
    // Values carry no names, so the reads must follow the types and order of OnStreamWrite. The
    // position is only recorded; the copy is not moved.
    void OnStreamRead(NetStream& s) override {
        steer = s.ReadFloat();
        jump = s.ReadBool();
        received.push_back(s.ReadVec3());
        s.ReadQuat();
    }
};

class Chat : public Behaviour {
public:
    std::vector<std::string> lines;
    // Lines whose pse differs from the sender's nickname are dropped silently. With master set, an
    // accepted line reads "M Budi: text".
    void sendChatMaster(bool master, std::string msg, std::string pse, const RpcInfo& info) {
        // The relay check: the nickname in the call must be the stamped sender's.
        if (info.sender && info.sender->nickname == pse)
            lines.push_back(std::string(master ? "M " : "") + pse + ": " + msg);
    }
};
KEMUDI_RPC(Chat, sendChatMaster);

// Puts two kinds of player on one server: the local one is the full game runtime with
// NetworkService, the remote one a bare RoomClient whose Recorder shows what really went over the
// wire.
class Views : public ::testing::Test {
protected:
    Views()
        : serverEnd(hub.CreateEndpoint("server")),
          server(
              *serverEnd, ServerSettings{}, [this] { return hub.Now(); },
              [](kemudi::net::LogLevel, const std::string&) {}),
          remote([this] { return std::unique_ptr<Transport>(hub.CreateEndpoint("remote")); }) {
        Log::SetConsole(false);
        // The view sends only what is in its observed list, so Pose has to be added to it by hand;
        // Lamp is reached by calls and needs no entry.
        rt.templateFactories["Bus"] = [](GameObject& root) {
            auto& view = root.AddComponent<NetworkView>();
            root.AddComponent<Lamp>();
            auto& pose = root.AddComponent<Pose>();
            view.observed.push_back(Ref<Component>(&pose));
        };
        // Deliberately without a NetworkView, for the case where networked instantiation must
        // refuse a template.
        rt.templateFactories["Crate"] = [](GameObject& root) { root.AddComponent<Lamp>(); };
        ClientSettings cs;
        cs.host = "server";
        // NetworkService is a single shared instance, so every test points it at its own hub
        // before connecting.
        net().SetTransportFactory(
            [this] { return std::unique_ptr<Transport>(hub.CreateEndpoint("local")); }, cs);
        net().Client().SetNickName("Budi");
        remote.client.SetNickName("Andi");
    }

    NetworkService& net() { return NetworkService::Instance(); }

    // One frame of the game, with the server and the other device in step.
    void Frame(int n = 1) {
        // The first server turn delivers what either side sent since the last frame, so a local
        // call comes back within one Frame. The second passes on what the runtime sent during its
        // frame, such as streams, for the remote client to read at once.
        for (int i = 0; i < n; ++i) {
            server.Service(0);
            rt.Frame(0.02f);
            server.Service(0);
            remote.client.Service();
        }
    }

    void LocalInRoom(bool create) {
        ASSERT_TRUE(net().ConnectUsingSettings());
        // The connection must be welcomed before a room can be asked for, hence frames both before
        // and after the request.
        Frame(3);
        if (create)
            net().Client().CreateRoom("Room One");
        else
            net().Client().JoinRoom("Room One");
        Frame(3);
        ASSERT_TRUE(net().Client().InRoom());
    }
    void RemoteInRoom(bool create) {
        ClientSettings cs;
        cs.host = "server";
        remote.client.Connect(cs);
        Frame(3);
        if (create)
            remote.client.CreateRoom("Room One");
        else
            remote.client.JoinRoom("Room One");
        Frame(3);
        ASSERT_TRUE(remote.client.InRoom());
    }

    // The hub is declared first and so destroyed last, after the endpoints made from it. The
    // runtime must exist before the constructor body registers templates.
    LoopbackHub hub;
    std::unique_ptr<LoopbackTransport> serverEnd;
    RoomServer server;
    Runtime rt;
    LogCapture log;
    Client remote;
};

}  // namespace

TEST_F(Views, OwnObjectCallsReturnThroughTheServerAndStreamAtTheSendRate) {
    LocalInRoom(true);
    GameObject* bus = net().Instantiate("Bus", Vec3(1, 0, 2), Quat(1, 0, 0, 0));
    ASSERT_TRUE(bus);
    auto* view = bus->GetComponent<NetworkView>();
    auto* lamp = bus->GetComponent<Lamp>();
    // The first id handed to actor 1 in this room.
    EXPECT_EQ(view->viewID, 1001);
    EXPECT_EQ(lamp->awakeViewId, 1001);  // known from the first Awake on
    EXPECT_TRUE(view->IsMine());
    EXPECT_EQ(view->Owner()->nickname, "Budi");

    RemoteInRoom(false);
    EXPECT_TRUE(remote.rec.Saw("instantiate 1001 Bus of 1"));

    // The all form: nothing changes locally until the call comes back.
    view->RPC("RPC_Lampu", RpcTarget::AllBuffered);
    EXPECT_FALSE(lamp->isShowing);
    Frame();
    EXPECT_TRUE(lamp->isShowing);
    EXPECT_TRUE(remote.rec.lamps[1001]);
    view->RPC("RPC_Sirene", RpcTarget::OthersBuffered, 2);
    Frame();
    // The Others targets skip the caller, so the local siren keeps its initial -1 while the remote
    // client receives 2.
    EXPECT_EQ(lamp->sirene, -1);
    EXPECT_TRUE(remote.rec.Saw("rpc 1001 RPC_Sirene(2) from 1"));

    // Ten frames of 0.02 s at 10 sends per second: two stream packets, in order. (A short
    // frame first puts the room clock's beats between frames.)
    rt.Frame(0.005f);
    // Drops lines from the setup frames, so the count below covers the ten frames alone.
    remote.rec.events.clear();
    bus->GetComponent<Pose>()->steer = 0.5f;
    Frame(10);
    const auto streams = remote.rec.Matching("stream 1001");
    ASSERT_EQ(streams.size(), 2u);
    // Quat takes w first and the network form shows it last: the identity passed as (1, 0, 0, 0)
    // appears as (0, 0, 0, 1).
    EXPECT_EQ(streams[0], "stream 1001(0.5f, false, (1, 0, 2), (0, 0, 0, 1)) from 1");

    // A value that cannot travel spoils that packet only.
    bus->GetComponent<Pose>()->steer = std::nanf("");
    // Five frames of 0.02 s make one send interval of 0.1 s, so one packet falls due and is
    // refused; the count stays at 2.
    Frame(5);
    EXPECT_EQ(remote.rec.Matching("stream 1001").size(), 2u);
    EXPECT_TRUE(log.Contains("stream of view 1001 not sent"));

    auto dump = nlohmann::json::parse(StateDump::ToJson());
    EXPECT_TRUE(dump["net"]["roomClock"].is_number());  // the server told it
    // The clock's value depends on timing, so only its type is checked. With it removed, the rest
    // is compared whole, and a new field under "net" would fail here.
    dump["net"].erase("roomClock");
    EXPECT_EQ(dump["net"],
              nlohmann::json::parse(
                  R"({"state": "Joined", "room": "Room One", "actor": 1, "players": 2})"));
}

TEST_F(Views, RemoteObjectsAreBuiltCalledStreamedAndDestroyed) {
    RemoteInRoom(true);
    const auto id = remote.client.AllocateViewId();
    remote.client.SendInstantiate(id, "Bus", {5, 0, 5}, {0, 0, 0, 1});
    // An odd number on purpose: off, on, off, on. Losing one of the three would leave the lamp
    // dark.
    for (int i = 0; i < 3; ++i) remote.client.SendRpc(id, "RPC_Lampu", RpcTarget::AllBuffered, {});
    remote.client.SendRpc(id, "RPC_Sirene", RpcTarget::OthersBuffered, {Value(3)});
    remote.client.SendRpc(id, "Stamp", RpcTarget::OthersBuffered, {Value("hai")});
    // Lets the server store the calls while their sender is the only member, so what the local
    // player sees after joining comes from the buffer.
    Frame();

    LocalInRoom(false);
    NetworkView* view = net().Find(id);
    ASSERT_TRUE(view);
    GameObject& copy = view->gameObject();
    EXPECT_EQ(copy.name, "Bus(Clone)");
    EXPECT_FALSE(view->IsMine());
    EXPECT_EQ(view->Owner()->nickname, "Andi");
    auto* lamp = copy.GetComponent<Lamp>();
    EXPECT_TRUE(lamp->isShowing);  // three buffered toggles replayed in order
    EXPECT_EQ(lamp->sirene, 3);
    EXPECT_EQ(lamp->stamps, std::vector<std::string>{"hai from Andi"});

    // Streams from the owner, read in the order written.
    for (float x : {1.0f, 2.0f, 3.0f})
        remote.client.SendStream(
            id, {Value(0.25f), Value(true), Value(NetVec3{x, 0, 0}), Value(NetQuat{})});
    Frame();
    auto* pose = copy.GetComponent<Pose>();
    // Three packets arriving in one frame are all read; older ones are not skipped in favour of
    // the newest.
    ASSERT_EQ(pose->received.size(), 3u);
    EXPECT_EQ(pose->received[2], Vec3(3, 0, 0));
    EXPECT_EQ(pose->steer, 0.25f);
    EXPECT_TRUE(pose->jump);

    // Calls that do not fit a method run nothing and say so.
    remote.client.SendRpc(id, "RPC_Sirene", RpcTarget::Others, {Value("tiga")});
    remote.client.SendRpc(id, "RPC_Nothing", RpcTarget::Others, {});
    Frame();
    // Still the 3 from the buffered call: the string argument was not converted to a number.
    EXPECT_EQ(lamp->sirene, 3);
    EXPECT_TRUE(log.Contains("RPC RPC_Sirene(string) does not match the method on Bus(Clone)"));
    EXPECT_TRUE(log.Contains("RPC RPC_Nothing has no method on Bus(Clone)"));

    // The owner leaves: its object goes at the end of the frame.
    Ref<GameObject> gone(&copy);
    remote.client.LeaveRoom();
    Frame(2);
    // The Ref turns false once the object is destroyed. The plain references copy, view and lamp
    // must not be touched from here on.
    EXPECT_FALSE(gone);
    EXPECT_EQ(net().Find(id), nullptr);
}

TEST_F(Views, SceneObjectTakesStampedCallsFromEveryMember) {
    LocalInRoom(true);
    // As a scene builds it: the id is set before the object wakes.
    auto& sceneChat = GameObject::Create("SceneChat");
    // While the object is inactive its components do not wake, so the id and Chat are both in
    // place when it is switched on.
    sceneChat.SetActive(false);
    auto& sceneView = sceneChat.AddComponent<NetworkView>();
    sceneView.viewID = 6;
    auto& chat6 = sceneChat.AddComponent<Chat>();
    sceneChat.SetActive(true);
    RemoteInRoom(false);
    EXPECT_TRUE(sceneView.IsMine());  // the master client's

    // Both calls come from Andi and go to the local player, who created the room. The second
    // writes "Budi" as its name, but the server's stamp still says Andi, so Chat keeps only the
    // first.
    remote.client.SendRpc(6, "sendChatMaster", RpcTarget::MasterClient,
                          {Value(false), Value("halo"), Value("Andi")});
    remote.client.SendRpc(6, "sendChatMaster", RpcTarget::MasterClient,
                          {Value(false), Value("palsu"), Value("Budi")});
    Frame();
    EXPECT_EQ(chat6.lines, std::vector<std::string>{"Andi: halo"});
}

TEST_F(Views, OfflineViewsAreMineAndSendNothing) {
    // The engine's own Instantiate, not the service's: it builds the same template without telling
    // any server, so the view keeps id 0.
    GameObject* bus = Instantiate("Bus");
    ASSERT_TRUE(bus);
    auto* view = bus->GetComponent<NetworkView>();
    EXPECT_EQ(view->viewID, 0);
    EXPECT_TRUE(view->IsMine());
    EXPECT_FALSE(view->RPC("RPC_Lampu", RpcTarget::AllBuffered));
    EXPECT_TRUE(log.Contains("RPC RPC_Lampu not sent: not in a room"));
    // Outside a room the networked form returns null instead of falling back to a local object.
    EXPECT_FALSE(net().Instantiate("Bus", Vec3(0.0f), Quat(1, 0, 0, 0)));

    // Being in a room rules out the refusal seen above, so the null below can only be due to the
    // template.
    LocalInRoom(true);
    EXPECT_FALSE(net().Instantiate("Crate", Vec3(0.0f), Quat(1, 0, 0, 0)));  // no view on it
    EXPECT_TRUE(log.Contains("template Crate has no NetworkView"));
}
