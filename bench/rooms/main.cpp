// bench_rooms: what the room server costs per delivered message, against a bare ENet relay
// carrying the same traffic (same rooms, packet sizes, rates and channels) in the same run.
//
//   bench_rooms [--rooms R] [--seconds S] [--rounds N]
//   bench_rooms --soak [--hours H] [--players P]   (Soak.cpp)
//
// The bare relay forwards each packet as it came to the other members of its group (and
// the reliable ones to the sender too, as the room server echoes calls to all); it has no
// decoding, no checks and no buffers, and as many peer slots and as large socket buffers
// as the server. It runs under two policies: at once (each packet handed to ENet as it
// arrives, ENet sending on its next service call) and on the server's tick (what arrived
// is relayed, then sent in one flush, every 8 ms), so the server's batching is measured
// against both. Each round runs the two relays, the room server as configured and the room
// server with batching off (every message its own packet, a pass as soon as anything
// arrives), one after the other, in the opposite order every other round, so the machine's
// drift falls on all four; the ratios are taken round by round. Every server runs on one
// thread, in process; its CPU time is that thread's, over the measured window only, and
// the messages it is charged for are those the clients received in the window, on either
// side.
#include <CLI/CLI.hpp>
#include <enet/enet.h>
#include <nlohmann/json.hpp>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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

// CPU time of the calling thread only, so the thread being measured has to call this itself.
double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The room server's packets for this traffic, so the bare relay moves the same bytes.
std::size_t StreamBytes() {
    // Only the encoded size matters here: the values stand in for a typical stream update, and the
    // bare clients send filler of the same length.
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
// Same idea for a reliable call with three arguments.
std::size_t CallBytes() {
    return Encode(ClientMessage{msg::Rpc{
                      1001, RpcTarget::AllBuffered, "RPC_Load", {Value(0), Value(0), Value(0)}}})
        .size();
}

struct BareRelay {
    std::atomic<bool> stop{false};
    std::atomic<std::uint16_t> port{0};
    // Counts packets sent out, not packets taken in: in a group of 16, one stream packet adds 15
    // and one reliable call adds 16.
    std::atomic<std::uint64_t> relayed{0};
    std::atomic<double> cpu{0};
    std::thread thread;

    // tickMs > 0: relays what arrived every tick and sends it in one flush, as the server.
    void Start(std::size_t slots, double tickMs) {
        thread = std::thread([this, slots, tickMs] {
            ENetAddress addr{};
            addr.host = ENET_HOST_ANY;
            enet_address_set_host(&addr, "127.0.0.1");
            addr.port = 0;
            ENetHost* host = enet_host_create(&addr, slots, kChannelCount, 0, 0);
            enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 8 * 1024 * 1024);
            enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 8 * 1024 * 1024);
            ENetAddress bound{};
            enet_socket_get_address(host->socket, &bound);
            std::unordered_map<std::uint32_t, std::vector<ENetPeer*>> groups;
            port.store(bound.port);
            const auto tick = std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double, std::milli>(tickMs));
            auto next = SteadyClock::now();
            while (!stop.load(std::memory_order_relaxed)) {
                ENetEvent ev;
                int r = enet_host_service(host, &ev, tickMs > 0 ? 0 : 2);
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
                if (tickMs > 0) {
                    enet_host_flush(host);
                    next += tick;
                    const auto now = SteadyClock::now();
                    if (next < now)
                        next = now;
                    else
                        std::this_thread::sleep_until(next);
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
// aligned: a group's clients stream together, at a phase of the group's own, as a room's
// members do on the room clock; otherwise each at a phase of its own.
void BareClients(int rooms, int perRoom, std::uint16_t port, double seconds, int threads,
                 bool aligned, std::atomic<int>& ready, std::atomic<std::int64_t>& startAt,
                 std::atomic<std::uint64_t>& received) {
    // Worked out once, before the threads start, so encoding costs nothing inside the window.
    const std::size_t streamBytes = StreamBytes(), callBytes = CallBytes();
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied because the loop goes on changing it; the rest is taken by
        // reference, which holds because all threads are joined before this function returns.
        ts.emplace_back([&, t] {
            // One simulated player, with an ENet host and so a socket of its own. The two times
            // are when its next stream and next call are due, in microseconds of the steady clock.
            struct C {
                ENetHost* host;
                ENetPeer* peer;
                std::int64_t nextStream, nextCall;
                int group;
            };
            std::vector<C> cs;
            // Deals the rooms out in turn, keeping each group on one thread: with 10 rooms and 4
            // threads, thread 1 gets rooms 1, 5 and 9.
            for (int r = t; r < rooms; r += threads)
                for (int i = 0; i < perRoom; ++i) {
                    ENetHost* h = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
                    ENetAddress a{};
                    enet_address_set_host(&a, "127.0.0.1");
                    a.port = port;
                    cs.push_back(
                        {h, enet_host_connect(h, &a, kChannelCount, static_cast<std::uint32_t>(r)),
                         0, 0, r});
                }
            std::size_t connected = 0;
            std::uint64_t got = 0;
            bool measuring = false;
            // Drains everything waiting for one client without blocking. Packets are always
            // destroyed, but counted only inside the window.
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
            // Keeps servicing the connections while waiting for the start time, so that
            // acknowledgements and pings still go out. Zero means the start has not been set.
            while (startAt.load() == 0)
                for (auto& c : cs) pump(c);
            using namespace std::chrono;
            const auto now = [] {
                return duration_cast<microseconds>(SteadyClock::now().time_since_epoch()).count();
            };
            const std::int64_t start = startAt.load(),
                               end = start + static_cast<std::int64_t>(seconds * 1e6);
            // A small generator seeded by the thread number, so the phases repeat from run to run
            // with the same number of threads.
            std::uint32_t k = static_cast<std::uint32_t>(t) * 2654435761u;
            for (auto& c : cs) {
                k = k * 1664525u + 1013904223u;
                // Aligned, the phase depends on the group alone and spreads the groups over the
                // 100 ms stream period: group 0 starts at 0, group 1 at about 18.0 ms, group 2 at
                // about 36.1 ms. Otherwise each client draws its own phase.
                c.nextStream = start + (aligned ? static_cast<std::int64_t>(
                                                      std::fmod(c.group * 0.6180339887, 0.1) * 1e6)
                                                : k % 100000);
                // Calls get a phase per client, within one second, in both modes.
                c.nextCall = start + (k >> 8) % 1000000;
            }
            std::vector<std::uint8_t> stream(streamBytes, 7), call(callBytes, 9);
            // Goes on for half a second after the window without sending, so that packets still
            // under way are received and acknowledged.
            while (now() < end + 500000) {
                const std::int64_t n = now();
                measuring = n >= start && n < end;
                for (auto& c : cs) {
                    pump(c);
                    if (n >= end) continue;
                    if (n >= c.nextStream) {
                        enet_peer_send(c.peer, static_cast<enet_uint8>(Channel::Stream),
                                       enet_packet_create(stream.data(), stream.size(), 0));
                        // Steps from the time it was due, not from now, so a late pass does not
                        // lower the rate: a client that has fallen behind catches up with one
                        // packet per pass.
                        c.nextStream += 100000;
                    }
                    if (n >= c.nextCall) {
                        enet_peer_send(c.peer, static_cast<enet_uint8>(Channel::Reliable),
                                       enet_packet_create(call.data(), call.size(),
                                                          ENET_PACKET_FLAG_RELIABLE));
                        c.nextCall += 1000000;
                    }
                    // Sends the queued packets at once; otherwise they would wait for this
                    // client's next turn in the pump.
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

struct Round {
    double usPerMsg = 0, cpu = 0, p99Ms = 0;
    std::uint64_t relayed = 0;    // as the server counts it (handed to the transport)
    std::uint64_t delivered = 0;  // as the clients count it (received in the window)
    std::uint64_t lost = 0;
    bool ok = true;
};

Round RunBare(int rooms, int perRoom, double seconds, int threads, std::size_t slots, bool aligned,
              double tickMs) {
    BareRelay bare;
    bare.Start(slots, tickMs);
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> startAt{0};
    std::atomic<std::uint64_t> received{0};
    std::thread driver([&] {
        BareClients(rooms, perRoom, bare.port.load(), seconds, threads, aligned, ready, startAt,
                    received);
    });
    while (ready.load() < std::min(threads, rooms))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
            .count() +
        200000;
    std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::microseconds(startUs)));
    const double cpu0 = bare.cpu.load();
    const std::uint64_t rel0 = bare.relayed.load();
    startAt.store(startUs);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Round r;
    r.cpu = bare.cpu.load() - cpu0;
    r.relayed = bare.relayed.load() - rel0;
    driver.join();
    bare.Stop();
    r.delivered = received.load();
    r.usPerMsg = r.delivered ? r.cpu / static_cast<double>(r.delivered) * 1e6 : 0;
    return r;
}

Round RunRooms(const ServerSettings& s, int rooms, double seconds, int threads, bool unaligned) {
    Round r;
    std::string error;
    auto server = LocalServer::Start(s, &error, [](LogLevel, const std::string&) {});
    if (!server) {
        std::fprintf(stderr, "bench_rooms: %s\n", error.c_str());
        r.ok = false;
        return r;
    }
    LoadOptions o;
    o.port = server->Port();
    o.rooms = rooms;
    o.seconds = seconds;
    o.threads = threads;
    o.unaligned = unaligned;
    double cpu0 = 0;
    std::uint64_t rel0 = 0;
    o.onWindow = [&](bool begin) {
        if (begin) {
            cpu0 = server->CpuSeconds();
            rel0 = server->Relayed();
        } else {
            r.cpu = server->CpuSeconds() - cpu0;
            r.relayed = server->Relayed() - rel0;
        }
    };
    const LoadResult load = RunLoad(o);
    server.reset();
    r.delivered = load.delivered;
    r.usPerMsg = r.delivered ? r.cpu / static_cast<double>(r.delivered) * 1e6 : 0;
    r.p99Ms = load.p99Ms;
    r.lost = load.reliableLost;
    r.ok = load.failure.empty() && load.errors == 0;
    if (!load.failure.empty()) std::fprintf(stderr, "bench_rooms: %s\n", load.failure.c_str());
    return r;
}

struct Spread {
    double median = 0, low = 0, high = 0;
};
// Takes a copy because it sorts. An even count averages the middle two: 1.2, 1.5, 1.9, 2.0 gives a
// median of 1.7, a low of 1.2 and a high of 2.0. An empty list gives zeros.
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 10;
    double seconds = 5;
    int threads = 4;
    int rounds = 3;
    CLI::App cli{"bench_rooms: room server cost per relayed message against a bare ENet relay"};
    cli.add_option("--rooms", rooms, "rooms of 16 clients")
        ->check(CLI::Range(1, 250))
        ->capture_default_str();
    cli.add_option("--seconds", seconds, "measured seconds per server and round")
        ->capture_default_str();
    cli.add_option("--threads", threads, "client threads")->capture_default_str();
    cli.add_option("--rounds", rounds, "rounds of bare, bare on the tick, batched, batching off")
        ->check(CLI::Range(1, 50))
        ->capture_default_str();
    ServerSettings batched;
    cli.add_option("--tick-ms", batched.tickMs, "the room server's tick")->capture_default_str();
    cli.add_option("--batch-bytes", batched.batchBytes, "the room server's batch bound")
        ->capture_default_str();
    bool unaligned = false;
    cli.add_flag("--unaligned", unaligned,
                 "the room server's clients stream on schedules of their own, not on the room "
                 "clock's beats (as the bare relay's clients always do)");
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
    batched.port = 0;
    batched.maxConnections = std::max(batched.maxConnections, rooms * perRoom);
    ServerSettings off = batched;
    off.tickMs = 0;
    off.batchBytes = 0;
    const std::size_t slots = TransportSlots(batched);

    std::printf(
        "bench_rooms: %d rooms x %d clients, %d rounds of %.1f s each, loopback, one "
        "server thread, %zu slots each; tick %.1f ms, batches of %zu bytes; us/msg over "
        "the messages the clients received\n",
        rooms, perRoom, rounds, seconds, slots, batched.tickMs, batched.batchBytes);
    std::vector<double> bareUs, tickedUs, oursUs, offUs, ratio, tickedRatio, offRatio, p99, offP99;
    std::uint64_t lost = 0;
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        Round b, t, r, f;
        // Every other round the other way round, so a drifting machine favours none.
        const auto runBare = [&] {
            b = RunBare(rooms, perRoom, seconds, threads, slots, !unaligned, 0);
            t = RunBare(rooms, perRoom, seconds, threads, slots, !unaligned, batched.tickMs);
        };
        const auto runOurs = [&] {
            r = RunRooms(batched, rooms, seconds, threads, unaligned);
            f = RunRooms(off, rooms, seconds, threads, unaligned);
        };
        if (i % 2 == 0) {
            runBare();
            runOurs();
        } else {
            runOurs();
            runBare();
        }
        ok = ok && r.ok && f.ok;
        lost += r.lost + f.lost;
        bareUs.push_back(b.usPerMsg);
        tickedUs.push_back(t.usPerMsg);
        oursUs.push_back(r.usPerMsg);
        offUs.push_back(f.usPerMsg);
        p99.push_back(r.p99Ms);
        offP99.push_back(f.p99Ms);
        if (b.usPerMsg > 0 && t.usPerMsg > 0) {
            ratio.push_back(r.usPerMsg / b.usPerMsg);
            tickedRatio.push_back(r.usPerMsg / t.usPerMsg);
            offRatio.push_back(f.usPerMsg / b.usPerMsg);
        }
        std::printf(
            "  round %d (%s first): bare %.2f us/msg (%llu delivered, %llu sent); bare on the "
            "tick %.2f (%llu delivered); batched %.2f us/msg (%llu delivered, %llu relayed), "
            "p99 %.2f ms, lost %llu; batching off %.2f us/msg, p99 %.2f ms, lost %llu\n",
            i + 1, i % 2 == 0 ? "bare" : "server", b.usPerMsg,
            static_cast<unsigned long long>(b.delivered),
            static_cast<unsigned long long>(b.relayed), t.usPerMsg,
            static_cast<unsigned long long>(t.delivered), r.usPerMsg,
            static_cast<unsigned long long>(r.delivered),
            static_cast<unsigned long long>(r.relayed), r.p99Ms,
            static_cast<unsigned long long>(r.lost), f.usPerMsg, f.p99Ms,
            static_cast<unsigned long long>(f.lost));
    }
    const Spread rs = SpreadOf(ratio), ts = SpreadOf(tickedRatio), fs = SpreadOf(offRatio);
    std::printf(
        "  batched over bare: median %.2f (%.2f-%.2f); over bare on the tick: median %.2f "
        "(%.2f-%.2f); batching off over bare: median %.2f (%.2f-%.2f)\n",
        rs.median, rs.low, rs.high, ts.median, ts.low, ts.high, fs.median, fs.low, fs.high);
    const nlohmann::ordered_json j = {
        {"rooms", rooms},
        {"rounds", rounds},
        {"bare_us_per_msg", SpreadOf(bareUs).median},
        {"bare_ticked_us_per_msg", SpreadOf(tickedUs).median},
        {"rooms_us_per_msg", SpreadOf(oursUs).median},
        {"ratio", rs.median},
        {"ratio_min", rs.low},
        {"ratio_max", rs.high},
        {"ticked_ratio", ts.median},
        {"off_us_per_msg", SpreadOf(offUs).median},
        {"off_ratio", fs.median},
        {"p99_ms", SpreadOf(p99).median},
        {"off_p99_ms", SpreadOf(offP99).median},
        {"reliable_lost", lost},
    };
    std::printf("%s\n", j.dump().c_str());
    return ok ? 0 : 1;
}
