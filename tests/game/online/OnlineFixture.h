#pragma once
// A headless game runtime whose network service talks to a room server over the
// in-process loopback, and other devices as bare room clients, all pumped by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/transport/LoopbackTransport.h"
#include "net/views/NetworkService.h"

namespace kemudi::test {

// Another player's device: what it received, as lines.
struct Device : net::RoomListener, net::ObjectHandler {
    net::RoomClient client;
    std::vector<std::string> events;
    // View ids of the copies alive on this device: added by OnInstantiate, removed again by
    // OnDestroy, so an empty list means that nothing was left behind.
    std::vector<std::int32_t> objects;

    // The client is handed this object's address as listener and handler, so a Device must stay
    // where it was built; the fixture therefore keeps each one behind a unique_ptr.
    explicit Device(net::RoomClient::TransportFactory f) : client(std::move(f)) {
        client.AddListener(this);
        client.SetObjectHandler(this);
    }
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // Compares the start of each line, so a short prefix such as "stream " counts the streams of
    // every view together.
    int Count(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(),
                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }
    void OnInstantiate(std::int32_t owner, std::int32_t viewId, const std::string& templ,
                       const net::NetVec3&, const net::NetQuat&) override {
        objects.push_back(viewId);
        events.push_back("instantiate " + templ + " of " + std::to_string(owner));
    }
    void OnDestroy(std::int32_t viewId) override { std::erase(objects, viewId); }
    void OnRpc(std::int32_t sender, std::int32_t viewId, const std::string& method,
               const net::Args& args) override {
        std::string shown;
        // The separator goes in front of every argument after the first, so two arguments read
        // "(1, 2)" and none reads "()". Tests compare these lines as whole strings, which makes
        // the spelling part of the contract.
        for (const auto& a : args) shown += (shown.empty() ? "" : ", ") + net::ToString(a);
        events.push_back("rpc " + std::to_string(viewId) + " " + method + "(" + shown + ") from " +
                         std::to_string(sender));
    }
    void OnStream(std::int32_t, std::int32_t viewId, const net::Args&) override {
        events.push_back("stream " + std::to_string(viewId));
    }
};

class OnlineTest : public ::testing::Test {
protected:
    OnlineTest()
        : serverEnd(hub.CreateEndpoint("server")),
          server(
              *serverEnd, Settings(), [this] { return hub.Now(); },
              [](net::LogLevel, const std::string&) {}) {
        Log::SetConsole(false);
        net::ClientSettings cs;
        cs.host = "server";
        // The factory has to be in place before a test connects: it gives the game its own
        // endpoint on the same hub as the server.
        Net().SetTransportFactory(
            [this] { return std::unique_ptr<net::Transport>(hub.CreateEndpoint("game")); }, cs);
    }

    static net::ServerSettings Settings() {
        net::ServerSettings s;
        s.messagesPerSecond = s.messageBurst = 1e6;  // the hand-pumped clock barely moves
        return s;
    }

    net::NetworkService& Net() { return net::NetworkService::Instance(); }

    // The returned reference stays valid when more devices are added, because a growing vector
    // moves the pointers and not the devices. The three frames carry the connection through before
    // the caller acts on it.
    Device& AddDevice(const std::string& nick) {
        devices.push_back(std::make_unique<Device>(
            [this, nick] { return std::unique_ptr<net::Transport>(hub.CreateEndpoint(nick)); }));
        Device& d = *devices.back();
        d.client.SetNickName(nick);
        net::ClientSettings cs;
        cs.host = "server";
        EXPECT_TRUE(d.client.Connect(cs));
        Frames(3);
        return d;
    }
    Device& DeviceInRoom(const std::string& nick, const std::string& room, bool create) {
        Device& d = AddDevice(nick);
        net::RoomOptions o;
        if (create)
            d.client.CreateRoom(room, o);
        else
            d.client.JoinRoom(room);
        Frames(3);
        EXPECT_TRUE(d.client.InRoom()) << nick;
        return d;
    }

    // The game connects and joins a room another device made.
    void GameJoins(const std::string& room = "Room One") {
        EXPECT_TRUE(Net().ConnectUsingSettings());
        Frames(3);
        Net().Client().JoinRoom(room);
        Frames(3);
        EXPECT_TRUE(Net().Client().InRoom()) << room;
    }
    // The usual room: another device (Andi) makes "Room One", and the game joins it.
    Device& JoinRoomOne(const std::string& nick = "Andi") {
        Device& d = DeviceInRoom(nick, "Room One", true);
        GameJoins();
        return d;
    }
    // The game's own networked copy of a template, given `frames` to wake and go out.
    GameObject& OwnCopy(const std::string& templ, int frames = 1) {
        GameObject* go = Net().Instantiate(templ, Vec3(0.0f), Quat(1, 0, 0, 0));
        EXPECT_TRUE(go) << templ;
        Frames(frames);
        return *go;
    }

    // One game frame of 0.02 s with the server and the other devices in step.
    void Frames(int n = 1) {
        // The server runs on both sides of the game frame: first to pass on what was sent since
        // the last round, then to take what the game has just sent, so that the devices can
        // receive it in the same round.
        for (int i = 0; i < n; ++i) {
            server.Service(0);
            rt.Frame(0.02f);
            server.Service(0);
            for (auto& d : devices) d->client.Service();
        }
    }

    // Builds a scene by code and lets it load and wake.
    void LoadScene(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        SceneManager::Load(name);
        Frames(1);
    }

    // The result points into status, which the next call overwrites. Fetch the room again after a
    // change instead of keeping the pointer.
    const net::RoomStatus* RoomNamed(const std::string& name) {
        status = server.Status();
        for (const auto& r : status)
            if (r.name == name) return &r;
        return nullptr;
    }

    // The order of these members matters. The server is built on the hub and its endpoint, so both
    // come first; destruction runs backwards, so the devices and the runtime go before the server
    // and the hub they talk through.
    net::LoopbackHub hub;
    std::unique_ptr<net::LoopbackTransport> serverEnd;
    net::RoomServer server;
    Runtime rt;
    LogCapture log;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<net::RoomStatus> status;
};

}  // namespace kemudi::test
