// A room server fed arbitrary packets from one connection while a player sits in a room
// with an object: no crash, no hang, and the player is still served afterwards.
#include <cstdint>
#include <cstdlib>

#include "Packets.h"
#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/transport/LoopbackTransport.h"

using namespace kemudi::net;

namespace {
struct Quiet : TransportHandler {
    void OnConnected(PeerId) override {}
    void OnDisconnected(PeerId, std::uint32_t, bool) override {}
    void OnReceived(PeerId, Channel, std::span<const std::uint8_t>) override {}
};
struct Lamps : ObjectHandler {
    int calls = 0;
    void OnInstantiate(std::int32_t, std::int32_t, const std::string&, const NetVec3&,
                       const NetQuat&) override {}
    void OnDestroy(std::int32_t) override {}
    void OnRpc(std::int32_t, std::int32_t, const std::string&, const Args&) override { ++calls; }
    void OnStream(std::int32_t, std::int32_t, const Args&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoopbackHub hub;
    auto serverEnd = hub.CreateEndpoint("server");
    // A small message limit: the paths at and past it are the same, and reached without
    // the fuzzer copying hundreds of kilobytes for every input.
    ServerSettings settings;
    settings.maxMessageBytes = kFuzzMaxMessage;
    RoomServer server(
        *serverEnd, settings, [&] { return hub.Now(); }, [](LogLevel, const std::string&) {});
    RoomClient player([&] { return std::unique_ptr<Transport>(hub.CreateEndpoint("player")); });
    Lamps lamps;
    player.SetObjectHandler(&lamps);
    auto pump = [&] {
        for (int i = 0; i < 3; ++i) {
            server.Service(0);
            player.Service();
        }
    };
    ClientSettings cs;
    cs.host = "server";
    cs.maxMessageBytes = kFuzzMaxMessage;
    player.Connect(cs);
    pump();
    player.CreateRoom("Room One");
    pump();
    const auto view = player.AllocateViewId();
    player.SendInstantiate(view, "Bus", {}, {});

    // The fuzzer's connection: a hello first, then the input cut into packets, each
    // prefixed by its length byte (its top two bits choose the channel). A length of 63
    // means three bytes of length follow; what the input lacks of it is zeros, so small
    // inputs make packets up to and past the message limit.
    Quiet quiet;
    auto raw = hub.CreateEndpoint("raw");
    const PeerId peer = raw->Connect("server", 0);
    const Bytes hello = Encode(ClientMessage{msg::Hello{kProtocolVersion, "fuzz"}});
    raw->Send(peer, Channel::Reliable, hello);
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t head = data[at++];
        const auto packet = NextPacket(data, size, at, head & 0x3F, 0x3F);
        raw->Send(peer, static_cast<Channel>((head >> 6) % kChannelCount), packet);
        server.Service(0);
        raw->Service(quiet, 0);
    }
    hub.Advance(1.0);
    pump();

    if (player.InRoom()) {
        const int before = lamps.calls;
        player.SendRpc(view, "RPC_Lampu", RpcTarget::All, {});
        pump();
        if (lamps.calls != before + 1) std::abort();
    } else if (player.State() != ClientState::Disconnected) {
        std::abort();  // only a kick by the master (itself) could take it out
    }
    return 0;
}
