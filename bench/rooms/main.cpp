// bench_rooms: what the room server costs per relayed message, against a bare ENet relay
// carrying the same traffic (same rooms, packet sizes, rates and channels) in the same run.
//
//   bench_rooms [--rooms R] [--seconds S]
//   bench_rooms --soak [--hours H] [--players P]   (Soak.cpp)
//
// The bare relay forwards each packet as it came to the other members of its group (and
// the reliable ones to the sender too, as the room server echoes calls to all); it has no
// decoding, no checks and no buffers. Both servers run on one thread each, in process;
// their CPU time is that thread's, over the measured window only.
#include <CLI/CLI.hpp>
#include <enet/enet.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <vector>

#include "LoadDriver.h"
#include "Soak.h"
#include "net/protocol/Messages.h"
#include "net/server/LocalServer.h"

using namespace kemudi::net;

namespace {

using SteadyClock = std::chrono::steady_clock;

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The room server's packets for this traffic, so the bare relay moves the same bytes.
std::size_t StreamBytes() {
    Args v{Value(0),
           Value(0),
           Value(0.25f),
           Value(1.0f),
           Value(0.0f),
           Value(0.0f),
           Value(NetVec3{12.5f, 0.2f, -40.0f}),
           Value(NetQuat{0, 0.38f, 0, 0.92f})};
    return Encode(ClientMessage{msg::Stream{1001, v}}).size();
}
std::size_t CallBytes() {
    return Encode(ClientMessage{msg::Rpc{
                      1001, RpcTarget::AllBuffered, "RPC_Load", {Value(0), Value(0), Value(0)}}})
        .size();
}

struct BareRelay {
    std::atomic<bool> stop{false};
    std::atomic<std::uint16_t> port{0};
    std::atomic<std::uint64_t> relayed{0};
    std::atomic<double> cpu{0};
    std::thread thread;

    void Start(int peers) {
        thread = std::thread([this, peers] {
            ENetAddress addr{};
            addr.host = ENET_HOST_ANY;
            enet_address_set_host(&addr, "127.0.0.1");
            addr.port = 0;
            ENetHost* host =
                enet_host_create(&addr, static_cast<std::size_t>(peers) + 16, kChannelCount, 0, 0);
            ENetAddress bound{};
            enet_socket_get_address(host->socket, &bound);
            std::unordered_map<std::uint32_t, std::vector<ENetPeer*>> groups;
            port.store(bound.port);
            while (!stop.load(std::memory_order_relaxed)) {
                ENetEvent ev;
                int r = enet_host_service(host, &ev, 2);
                while (r > 0) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                        ev.peer->data =
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(ev.data));
                        groups[ev.data].push_back(ev.peer);
                    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                        auto& g = groups[static_cast<std::uint32_t>(
                            reinterpret_cast<std::uintptr_t>(ev.peer->data))];
                        std::erase(g, ev.peer);
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        const bool reliable = ev.packet->flags & ENET_PACKET_FLAG_RELIABLE;
                        auto& g = groups[static_cast<std::uint32_t>(
                            reinterpret_cast<std::uintptr_t>(ev.peer->data))];
                        std::uint64_t n = 0;
                        for (ENetPeer* p : g) {
                            if (p == ev.peer && !reliable) continue;
                            enet_peer_send(p, ev.channelID, ev.packet);
                            ++n;
                        }
                        relayed.fetch_add(n, std::memory_order_relaxed);
                        if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
                    }
                    r = enet_host_check_events(host, &ev);
                    if (r == 0) r = enet_host_service(host, &ev, 0);
                }
                cpu.store(ThreadCpu(), std::memory_order_relaxed);
            }
            enet_host_destroy(host);
        });
        while (port.load() == 0) std::this_thread::yield();
    }
    void Stop() {
        stop.store(true);
        thread.join();
    }
};

// Clients for the bare relay: same rates, sizes and channels as the load driver's.
void BareClients(int rooms, int perRoom, std::uint16_t port, double seconds, int threads,
                 std::atomic<int>& ready, std::atomic<std::int64_t>& startAt,
                 std::atomic<std::uint64_t>& received) {
    const std::size_t streamBytes = StreamBytes(), callBytes = CallBytes();
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t) {
        ts.emplace_back([&, t] {
            struct C {
                ENetHost* host;
                ENetPeer* peer;
                std::int64_t nextStream, nextCall;
            };
            std::vector<C> cs;
            for (int r = t; r < rooms; r += threads)
                for (int i = 0; i < perRoom; ++i) {
                    ENetHost* h = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
                    ENetAddress a{};
                    enet_address_set_host(&a, "127.0.0.1");
                    a.port = port;
                    cs.push_back(
                        {h, enet_host_connect(h, &a, kChannelCount, static_cast<std::uint32_t>(r)),
                         0, 0});
                }
            std::size_t connected = 0;
            std::uint64_t got = 0;
            bool measuring = false;
            auto pump = [&](C& c) {
                ENetEvent ev;
                while (enet_host_service(c.host, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connected;
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        if (measuring) ++got;
                        enet_packet_destroy(ev.packet);
                    }
                }
            };
            while (connected < cs.size())
                for (auto& c : cs) pump(c);
            ready.fetch_add(1);
            while (startAt.load() == 0)
                for (auto& c : cs) pump(c);
            using namespace std::chrono;
            const auto now = [] {
                return duration_cast<microseconds>(SteadyClock::now().time_since_epoch()).count();
            };
            const std::int64_t start = startAt.load(),
                               end = start + static_cast<std::int64_t>(seconds * 1e6);
            std::uint32_t k = static_cast<std::uint32_t>(t) * 2654435761u;
            for (auto& c : cs) {
                k = k * 1664525u + 1013904223u;
                c.nextStream = start + k % 100000;
                c.nextCall = start + (k >> 8) % 1000000;
            }
            std::vector<std::uint8_t> stream(streamBytes, 7), call(callBytes, 9);
            while (now() < end + 500000) {
                const std::int64_t n = now();
                measuring = n >= start && n < end;
                for (auto& c : cs) {
                    pump(c);
                    if (n >= end) continue;
                    if (n >= c.nextStream) {
                        enet_peer_send(c.peer, static_cast<enet_uint8>(Channel::Stream),
                                       enet_packet_create(stream.data(), stream.size(), 0));
                        c.nextStream += 100000;
                    }
                    if (n >= c.nextCall) {
                        enet_peer_send(c.peer, static_cast<enet_uint8>(Channel::Reliable),
                                       enet_packet_create(call.data(), call.size(),
                                                          ENET_PACKET_FLAG_RELIABLE));
                        c.nextCall += 1000000;
                    }
                    enet_host_flush(c.host);
                }
                std::this_thread::sleep_for(microseconds(100));
            }
            received.fetch_add(got);
            for (auto& c : cs) enet_host_destroy(c.host);
        });
    }
    for (auto& t : ts) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 10;
    double seconds = 5;
    int threads = 4;
    CLI::App cli{"bench_rooms: room server cost per relayed message against a bare ENet relay"};
    cli.add_option("--rooms", rooms, "rooms of 16 clients")->capture_default_str();
    cli.add_option("--seconds", seconds, "measured seconds per server")->capture_default_str();
    cli.add_option("--threads", threads, "client threads")->capture_default_str();
    bool soak = false;
    double hours = 4;
    int soakPlayers = 16;
    cli.add_flag("--soak", soak, "instead: a long session of braking players, in accelerated time");
    cli.add_option("--hours", hours, "hours of the soak session")->capture_default_str();
    cli.add_option("--players", soakPlayers, "players in the soak room")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    cli.allow_extras();  // ./dev bench hands every benchmark the same flags
    CLI11_PARSE(cli, argc, argv);
    if (soak) return RunSoak(hours, soakPlayers);
    enet_initialize();
    const int perRoom = 16;

    // 1. The bare relay.
    BareRelay bare;
    bare.Start(rooms * perRoom);
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> startAt{0};
    std::atomic<std::uint64_t> bareReceived{0};
    std::thread driver([&] {
        BareClients(rooms, perRoom, bare.port.load(), seconds, threads, ready, startAt,
                    bareReceived);
    });
    while (ready.load() < std::min(threads, rooms))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
            .count() +
        200000;
    std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::microseconds(startUs)));
    const double bareCpu0 = bare.cpu.load();
    const std::uint64_t bareRel0 = bare.relayed.load();
    startAt.store(startUs);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double bareCpu = bare.cpu.load() - bareCpu0;
    const std::uint64_t bareRelayed = bare.relayed.load() - bareRel0;
    driver.join();
    bare.Stop();

    // 2. The room server, same traffic through real room clients.
    ServerSettings s;
    s.port = 0;
    std::string error;
    auto server = LocalServer::Start(s, &error, [](LogLevel, const std::string&) {});
    if (!server) {
        std::fprintf(stderr, "bench_rooms: %s\n", error.c_str());
        return 1;
    }
    LoadOptions o;
    o.port = server->Port();
    o.rooms = rooms;
    o.seconds = seconds;
    o.threads = threads;
    double cpu0 = 0;
    std::uint64_t rel0 = 0;
    double roomsCpu = 0;
    std::uint64_t roomsRelayed = 0;
    o.onWindow = [&](bool begin) {
        if (begin) {
            cpu0 = server->CpuSeconds();
            rel0 = server->Relayed();
        } else {
            roomsCpu = server->CpuSeconds() - cpu0;
            roomsRelayed = server->Relayed() - rel0;
        }
    };
    const LoadResult r = RunLoad(o);
    server.reset();

    const double bareUs = bareRelayed ? bareCpu / static_cast<double>(bareRelayed) * 1e6 : 0;
    const double roomsUs = roomsRelayed ? roomsCpu / static_cast<double>(roomsRelayed) * 1e6 : 0;
    std::printf("bench_rooms: %d rooms x %d clients, %.1f s each, loopback, one server thread\n",
                rooms, perRoom, seconds);
    std::printf(
        "  bare ENet relay : %9llu relayed, %.3f s CPU (%.0f%% of a core), %.2f us per message\n",
        static_cast<unsigned long long>(bareRelayed), bareCpu, bareCpu / seconds * 100, bareUs);
    std::printf(
        "  kemudi-rooms    : %9llu relayed, %.3f s CPU (%.0f%% of a core), %.2f us per message, "
        "p50 %.2f ms, p99 %.2f ms, lost %llu, errors %llu\n",
        static_cast<unsigned long long>(roomsRelayed), roomsCpu, roomsCpu / seconds * 100, roomsUs,
        r.p50Ms, r.p99Ms, static_cast<unsigned long long>(r.reliableLost),
        static_cast<unsigned long long>(r.errors));
    std::printf(
        "{\"rooms\": %d, \"bare_us_per_msg\": %.2f, \"rooms_us_per_msg\": %.2f, \"ratio\": %.2f, "
        "\"bare_relayed\": %llu, \"rooms_relayed\": %llu, \"p99_ms\": %.2f, \"reliable_lost\": "
        "%llu}\n",
        rooms, bareUs, roomsUs, bareUs > 0 ? roomsUs / bareUs : 0,
        static_cast<unsigned long long>(bareRelayed), static_cast<unsigned long long>(roomsRelayed),
        r.p99Ms, static_cast<unsigned long long>(r.reliableLost));
    return r.failure.empty() ? 0 : 1;
}
