// A room client fed arbitrary server packets in every state it can be in.
#include <cstdint>

#include "Packets.h"
#include "net/client/RoomClient.h"
#include "net/transport/LoopbackTransport.h"

using namespace kemudi::net;

namespace {
struct Objects : ObjectHandler {
    void OnInstantiate(std::int32_t, std::int32_t, const std::string&, const NetVec3&,
                       const NetQuat&) override {}
    void OnDestroy(std::int32_t) override {}
    void OnRpc(std::int32_t, std::int32_t, const std::string&, const Args&) override {}
    void OnStream(std::int32_t, std::int32_t, const Args&) override {}
};
}  // namespace

// Byte 0 of the input picks how far the client is walked into a room; the rest is cut into packets
// that it receives one at a time, with a Service call after each.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoopbackHub hub;
    auto server = hub.CreateEndpoint("server");
    RoomClient client([&] { return std::unique_ptr<Transport>(hub.CreateEndpoint("client")); });
    Objects objects;
    client.SetObjectHandler(&objects);
    ClientSettings cs;
    cs.host = "server";
    cs.maxMessageBytes = kFuzzMaxMessage;  // small, as in the server target
    client.Connect(cs);
    struct Accept : TransportHandler {
        PeerId peer = kNoPeer;
        void OnConnected(PeerId p) override { peer = p; }
        void OnDisconnected(PeerId, std::uint32_t, bool) override {}
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override {}
    } accept;
    // Must follow Connect and come before the first Send: OnConnected stores the peer here, and
    // every later Send is addressed to it.
    server->Service(accept, 0);
    client.Service();
    // Well-formed steps into a room first, so later packets meet every state.
    const ServerMessage steps[] = {
        msg::Welcome{},
        msg::LobbyJoined{},
        msg::RoomJoined{
            "r", 1, 1, 16, true, true, false, true, {}, {}, {{1, "me", {}}, {2, "you", {}}}},
        msg::Instantiated{2, 2001, "Bus", {}, {}},
    };
    // Gives 0 to 4, so the loop stays inside the four steps. A first byte of 7 gives 2: Welcome
    // and LobbyJoined are sent, and the client is left in the lobby.
    const int stepsToTake = size ? data[0] % 5 : 0;
    for (int i = 0; i < stepsToTake; ++i) {
        // The client asks before the matching answer is sent, so LobbyJoined and RoomJoined arrive
        // as replies to a pending request.
        if (i == 1) client.JoinLobby();
        if (i == 2) client.JoinRoom("r");
        server->Send(accept.peer, Channel::Reliable, Encode(steps[i]));
        client.Service();
    }
    // Byte 0 is already spent on the step count; an empty input skips the loop.
    std::size_t at = 1;
    while (at < size) {
        const std::uint8_t head = data[at++];
        // A head of 10 takes up to 10 bytes. A head of 255 with three or more bytes left reads a
        // longer length from them, capped at 65536 and filled up with zeros.
        server->Send(accept.peer, Channel::Reliable, NextPacket(data, size, at, head, 255));
        client.Service();
    }
    return 0;
}
