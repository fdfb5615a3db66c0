/*
 * Plays a whole session through real clients and a real room server joined by an in-memory hub
 * whose clock moves only when told to, so hours pass as fast as the CPU allows. The players are
 * seated one at a time, then each round they send their calls, the network is pumped and the hub
 * advances 3 seconds. Buffered calls pile up in the server, and one more client then joins and
 * counts callbacks until it has caught up. The network runs on the calling thread, so nothing
 * moves between server and clients except inside the pump.
 */
#include "Soak.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/client/RoomClient.h"
#include "net/server/RoomServer.h"
#include "net/transport/LoopbackTransport.h"

namespace kemudi::net {

namespace {

// Counts spawns and calls alike, since both are buffered by the room and replayed to a late
// joiner. Destroys and streams are left out of the count.
struct Counter : ObjectHandler {
    std::size_t received = 0;
    void OnInstantiate(std::int32_t, std::int32_t, const std::string&, const NetVec3&,
                       const NetQuat&) override {
        ++received;
    }
    void OnDestroy(std::int32_t) override {}
    void OnRpc(std::int32_t, std::int32_t, const std::string&, const Args&) override { ++received; }
    void OnStream(std::int32_t, std::int32_t, const Args&) override {}
};

// Resident memory of this process, server and clients together. Reads the first word of each line
// and skips the rest; gives -1 where the file or the entry is absent.
long RssKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

}  // namespace

int RunSoak(double hours, int players) {
    // Declared before the server and the seats, so it outlives everything that holds one of its
    // endpoints or reads its clock.
    LoopbackHub hub;
    auto serverEnd = hub.CreateEndpoint("server");
    ServerSettings settings;
    settings.maxPlayersPerRoom = players + 1;  // a seat for the late joiner
    RoomServer server(
        *serverEnd, settings, [&] { return hub.Now(); }, [](LogLevel, const std::string&) {});

    struct Seat {
        std::unique_ptr<RoomClient> client;
        Counter counter;
        std::int32_t view = 0;
    };
    // The seat lives on the heap because the client keeps a pointer to its counter, which must not
    // move when the vector of seats grows.
    auto connect = [&](const std::string& nick) {
        auto seat = std::make_unique<Seat>();
        seat->client = std::make_unique<RoomClient>(
            [&hub, nick] { return std::unique_ptr<Transport>(hub.CreateEndpoint(nick)); });
        seat->client->SetNickName(nick);
        seat->client->SetObjectHandler(&seat->counter);
        ClientSettings cs;
        cs.host = "server";
        seat->client->Connect(cs);
        return seat;
    };
    std::vector<std::unique_ptr<Seat>> seats;
    // The server goes first, so what a client sends in its turn is read by the server one round
    // later. That is why each step below pumps twice.
    auto pump = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            server.Service(0);
            for (auto& s : seats) s->client->Service();
        }
    };
    RoomOptions options;
    options.maxPlayers = static_cast<std::uint8_t>(players + 1);
    for (int p = 0; p < players; ++p) {
        seats.push_back(connect("P" + std::to_string(p)));
        pump(2);
        // The first player creates the room and has been pumped through before the second one
        // tries to join it.
        if (p == 0)
            seats[0]->client->CreateRoom("Soak", options);
        else
            seats.back()->client->JoinRoom("Soak");
        pump(2);
        Seat& s = *seats.back();
        s.view = s.client->AllocateViewId();
        s.client->SendInstantiate(s.view, "Bus", {}, {});
    }
    pump(2);

    // Every 3 s each player presses and releases the brake; one time in eight it also
    // switches a lamp, a signal or the hazard, the reverse gear, or sounds the horn.
    struct Call {
        const char* method;
        RpcTarget target;
        Args args;
    };
    const Call extras[] = {{"RPC_Lampu", RpcTarget::AllBuffered, {}},
                           {"RPC_SignalLeft", RpcTarget::AllBuffered, {}},
                           {"RPC_Hazard", RpcTarget::AllBuffered, {}},
                           {"RPC_Mundur", RpcTarget::AllBuffered, {}},
                           {"RPC_MundurOff", RpcTarget::AllBuffered, {}},
                           {"RPC_Sirene", RpcTarget::OthersBuffered, {Value(1)}}};
    // The fixed seed makes every run send the same sequence of calls.
    std::mt19937 rng(1);
    // 4 hours give 4 * 3600 / 3 = 4800 rounds; with 16 players that is 153600 brake calls before
    // the extras.
    const auto rounds = static_cast<long>(hours * 3600 / 3);
    std::uint64_t calls = 0;
    std::printf(
        "soak: %d players, a brake press and release every 3 s each, %.1f h in accelerated time\n",
        players, hours);
    std::printf("%8s %10s %10s %12s %10s\n", "hours", "calls", "buffered", "buffer KiB", "RSS MiB");
    const auto start = std::chrono::steady_clock::now();
    for (long round = 1; round <= rounds; ++round) {
        for (auto& s : seats) {
            s->client->SendRpc(s->view, "RPC_Rem", RpcTarget::AllBuffered, {});
            if (rng() % 8 == 0) {
                const Call& c = extras[rng() % std::size(extras)];
                s->client->SendRpc(s->view, c.method, c.target, c.args);
                ++calls;
            }
            s->client->SendRpc(s->view, "RPC_RemOff", RpcTarget::AllBuffered, {});
            calls += 2;
        }
        pump(2);
        hub.Advance(3);
        // The last round also prints, so a session shorter than half an hour still gets one row.
        if (round % 600 == 0 || round == rounds) {  // every simulated half hour
            const auto status = server.Status();
            std::printf("%8.1f %10llu %10u %12.1f %10.1f\n", static_cast<double>(round) * 3 / 3600,
                        static_cast<unsigned long long>(calls),
                        status.empty() ? 0u : status[0].buffered,
                        static_cast<double>(server.BufferedBytes()) / 1024.0,
                        static_cast<double>(RssKiB()) / 1024.0);
        }
    }
    // Real seconds spent on the session, not simulated ones.
    const double simulated =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // A late joiner takes the whole buffer.
    const std::uint32_t toReplay = server.Status().at(0).buffered;
    // Connecting is done before the timer starts, so only the join and the replay are timed.
    seats.push_back(connect("Telat"));
    pump(2);
    Seat& late = *seats.back();
    const auto t0 = std::chrono::steady_clock::now();
    late.client->JoinRoom("Soak");
    int passes = 0;
    // Treats each buffered entry as one counted callback. The cap on passes ends the loop if the
    // replay stalls, and the function then returns 1.
    while (late.counter.received < toReplay && passes < 100000) {
        pump(1);
        ++passes;
    }
    const double replayMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "late joiner: %u buffered entries replayed in %.2f ms (%d passes); session ran in %.1f s\n",
        toReplay, replayMs, passes, simulated);
    return late.counter.received >= toReplay ? 0 : 1;
}

}  // namespace kemudi::net
