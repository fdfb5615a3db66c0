/*
 * Drives one RoomServer and a growing list of RoomClients over a LoopbackHub, moving messages by
 * explicit Service calls from the test. Connect adds a client and pumps until it reaches the
 * master server, InRoom builds on that to create or join a room, and Pump alternates a server turn
 * with a turn of each client. Server and clients read the same hub clock, so advancing the hub
 * ages both sides together. Each client's callbacks become text lines in its Recorder, which tests
 * look up by whole text or by prefix.
 */
#pragma once
// A room server and clients on the in-process loopback, pumped by hand, with every
// event each client sees written down as a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/transport/LoopbackTransport.h"

namespace kemudi::net::testing {

// The separator goes before each value but the first, so no arguments give "()" and two give "(a,
// b)".
inline std::string Show(const Args& args) {
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + ToString(args[i]);
    return s + ")";
}

// Records listener and object events; keeps the head-lamp state of every view.
struct Recorder : RoomListener, ObjectHandler {
    std::vector<std::string> events;
    std::vector<RoomInfo> lastList;
    // Builds up across updates, while lastList holds the latest update alone.
    std::map<std::string, RoomInfo> lobby;  // merged as the game does
    std::map<std::int32_t, bool> lamps;
    std::vector<std::int32_t> objects;

    void Add(std::string e) { events.push_back(std::move(e)); }
    // Matches the whole line: "entered Budi" does not find "entered Budi (3)".
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // Keeps the order of arrival. rfind from position 0 can match at the start only, which makes
    // it a prefix test.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    void OnConnectedToMaster() override { Add("master server"); }
    void OnDisconnected(CloseCause c) override {
        Add("disconnected: " + std::string(CloseCauseName(c)));
    }
    void OnJoinedLobby() override { Add("joined lobby"); }
    void OnLeftLobby() override { Add("left lobby"); }
    // An update lists changes, so rooms it does not mention stay in the lobby map. A player count
    // of 0 means the room is gone, and pages of a long list simply add up.
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
        lastList = rooms;
        for (const auto& r : rooms) {
            if (r.playerCount == 0)
                lobby.erase(r.name);
            else
                lobby[r.name] = r;
        }
    }
    void OnCreatedRoom() override { Add("created room"); }
    void OnCreateRoomFailed(JoinError e, const std::string&) override {
        Add("create failed: " + std::string(JoinErrorName(e)));
    }
    void OnJoinedRoom() override { Add("joined room"); }
    void OnJoinRoomFailed(JoinError e, const std::string&) override {
        Add("join failed: " + std::string(JoinErrorName(e)));
    }
    void OnLeftRoom() override { Add("left room"); }
    void OnPlayerEnteredRoom(const Player& p) override { Add("entered " + p.nickname); }
    void OnPlayerLeftRoom(const Player& p) override { Add("left " + p.nickname); }
    void OnMasterClientSwitched(const Player& p) override { Add("master is " + p.nickname); }
    // Writes one line per changed key: a change of two properties gives two lines, an empty one
    // gives none.
    void OnPlayerPropertiesUpdate(const Player& p, const Properties& c) override {
        for (const auto& [k, v] : c) Add("player " + p.nickname + " " + k + "=" + ToString(v));
    }
    void OnRoomPropertiesUpdate(const Properties& c) override {
        for (const auto& [k, v] : c) Add("room " + k + "=" + ToString(v));
    }
    void OnServerError(ErrorCode e, const std::string&) override {
        Add("error: " + std::string(ErrorCodeName(e)));
    }

    void OnInstantiate(std::int32_t owner, std::int32_t viewId, const std::string& templ,
                       const NetVec3&, const NetQuat&) override {
        objects.push_back(viewId);
        Add("instantiate " + std::to_string(viewId) + " " + templ + " of " + std::to_string(owner));
    }
    void OnDestroy(std::int32_t viewId) override {
        std::erase(objects, viewId);
        // Forgetting the lamp makes a view that reuses this id start dark again.
        lamps.erase(viewId);
        Add("destroy " + std::to_string(viewId));
    }
    void OnRpc(std::int32_t sender, std::int32_t viewId, const std::string& method,
               const Args& args) override {
        // A toggle rather than a set, so a lost or repeated call leaves the wrong state: three
        // calls end lit, two end dark.
        if (method == "RPC_Lampu") lamps[viewId] = !lamps[viewId];
        Add("rpc " + std::to_string(viewId) + " " + method + Show(args) + " from " +
            std::to_string(sender));
    }
    void OnStream(std::int32_t sender, std::int32_t viewId, const Args& values) override {
        Add("stream " + std::to_string(viewId) + Show(values) + " from " + std::to_string(sender));
    }
};

// The client is given the address of rec, so a Client must stay where it was built. That is why
// the fixture keeps them behind unique_ptr, which also keeps the references from Connect valid as
// the vector grows.
struct Client {
    RoomClient client;
    Recorder rec;
    explicit Client(RoomClient::TransportFactory f, RoomClient::Clock clock = {})
        : client(std::move(f), std::move(clock)) {
        client.AddListener(&rec);
        client.SetObjectHandler(&rec);
    }
};

class LoopbackNet : public ::testing::Test {
protected:
    static ServerSettings DefaultSettings() {
        ServerSettings s;
        s.timeoutSeconds = 5;
        return s;
    }

    // Members are built in declaration order: the server needs serverEnd, and its log callback
    // needs the log vector to exist already.
    explicit LoopbackNet(ServerSettings s = DefaultSettings())
        : serverEnd(hub.CreateEndpoint("server")),
          server(
              *serverEnd, s, [this] { return hub.Now(); },
              [this](LogLevel, const std::string& line) { log.push_back(line); }) {}

    // A client connected and welcomed, with the given nickname.
    Client& Connect(const std::string& nick) {
        clients.push_back(std::make_unique<Client>(
            [this, nick] {
                auto ep = hub.CreateEndpoint(nick);
                // A borrowed pointer for sending raw bytes as this client. The transport itself is
                // handed to the client, so the pointer is good only while the client keeps it.
                endpoints[nick] = ep.get();
                return std::unique_ptr<Transport>(std::move(ep));
            },
            [this] { return hub.Now(); }));
        Client& c = *clients.back();
        c.client.SetNickName(nick);
        ClientSettings cs;
        cs.host = "server";
        cs.timeoutSeconds = 5;
        // Takes the server's own limit, so a test that tightens it gets both ends in step.
        cs.maxMessageBytes = server.Settings().maxMessageBytes;
        EXPECT_TRUE(c.client.Connect(cs));
        Pump();
        EXPECT_EQ(c.client.State(), ClientState::ConnectedToMaster) << nick;
        return c;
    }

    Client& InRoom(const std::string& nick, const std::string& room = "Room One",
                   const std::string& password = {}) {
        Client& c = Connect(nick);
        // Asks the server object directly, without a message. The first caller for a room name
        // creates it, with the password as its lock; later callers join with the password as their
        // key.
        const auto rooms = server.Status();
        if (std::any_of(rooms.begin(), rooms.end(),
                        [&](const RoomStatus& s) { return s.name == room; })) {
            c.client.JoinRoom(room, password);
        } else {
            RoomOptions o;
            o.password = password;
            c.client.CreateRoom(room, o);
        }
        Pump();
        EXPECT_TRUE(c.client.InRoom()) << nick;
        return c;
    }

    // Enough rounds for any request and its consequences to settle.
    void Pump(int rounds = 4) {
        // The server goes first, so a request made before the call can be answered and read within
        // one round. What a client sends in reply waits for the next round.
        for (int i = 0; i < rounds; ++i) {
            server.Service(0);
            for (auto& c : clients) c->client.Service();
        }
    }

    bool Logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    LoopbackHub hub;
    std::unique_ptr<LoopbackTransport> serverEnd;
    std::vector<std::string> log;
    RoomServer server;
    std::map<std::string, LoopbackTransport*> endpoints;  // the latest of each client
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace kemudi::net::testing
