#include "LoadDriver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "net/client/RoomClient.h"
#include "net/transport/EnetTransport.h"

namespace kemudi::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

Args Stamp(std::int64_t t) {
    return {Value(static_cast<std::int32_t>(t >> 32)),
            Value(static_cast<std::int32_t>(t & 0xFFFFFFFF))};
}

std::int64_t StampOf(const Args& a, std::size_t at) {
    if (a.size() < at + 2) return 0;
    return (static_cast<std::int64_t>(a[at].AsInt()) << 32) |
           static_cast<std::uint32_t>(a[at + 1].AsInt());
}

struct LoadClient : RoomListener, ObjectHandler {
    RoomClient client;
    int room = 0, index = 0;
    std::int32_t actor = 0, view = 0;
    int seenViews = 0;
    std::int64_t nextStream = 0, nextCall = 0, nextFrame = 0;
    std::int32_t callSeq = 0;
    std::uint64_t streamsSent = 0, callsSent = 0, delivered = 0, errors = 0;
    std::unordered_map<std::int32_t, std::uint64_t> callsFrom;  // by sender actor
    std::vector<float> latencyMs;
    bool measuring = false;
    bool quitting = false;
    std::int64_t askedAt = 0;  // create or join sent
    double joinMs = -1;
    bool redirected = false;

    LoadClient() {
        client.AddListener(this);
        client.SetObjectHandler(this);
    }

    void OnDisconnected(CloseCause) override {
        if (!quitting) ++errors;
    }
    void OnJoinedRoom() override {
        joinMs = static_cast<double>(NowMicros() - askedAt) / 1000.0;
        redirected = client.WasRedirected();
    }
    void OnCreateRoomFailed(JoinError, const std::string&) override { ++errors; }
    void OnJoinRoomFailed(JoinError, const std::string& why) override {
        ++errors;
        failedJoin = why;
    }
    std::string failedJoin;  // the last refusal, for the report of who did not join
    void OnServerError(ErrorCode, const std::string&) override { ++errors; }

    void OnInstantiate(std::int32_t, std::int32_t, const std::string&, const NetVec3&,
                       const NetQuat&) override {
        ++seenViews;
    }
    void OnDestroy(std::int32_t) override {}
    void OnRpc(std::int32_t sender, std::int32_t, const std::string& method,
               const Args& args) override {
        if (method != "RPC_Load") return;
        ++callsFrom[sender];
        Sample(args, 1);
    }
    void OnStream(std::int32_t, std::int32_t, const Args& values) override { Sample(values, 0); }

    void Sample(const Args& a, std::size_t at) {
        if (!measuring) return;
        ++delivered;
        latencyMs.push_back(static_cast<float>(NowMicros() - StampOf(a, at)) / 1000.0f);
    }
};

struct Shared {
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::atomic<std::int64_t> start{0}, end{0};
    std::string failure;
};

std::string RoomName(int r) { return "load-" + std::to_string(r); }

// Pumps the clients until done() or the deadline; false on timeout.
template <class F> bool PumpUntil(std::vector<LoadClient*>& mine, F done, double seconds) {
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (SteadyClock::now() > deadline) return false;
        for (auto* c : mine) c->client.Service(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void Worker(std::vector<LoadClient*> mine, const LoadOptions& o, Shared& sh) {
    auto all = [&](auto pred) {
        return [&mine, pred] { return std::all_of(mine.begin(), mine.end(), pred); };
    };
    auto fail = [&](const char* what) {
        if (sh.failed.fetch_add(1) == 0) sh.failure = what;
    };
    for (auto* c : mine) {
        ClientSettings cs;
        cs.host = o.host;
        cs.port = o.port;
        if (!o.servers.empty()) {
            const auto n = o.servers.size();
            const auto at = static_cast<std::size_t>(c->room) + (o.spreadJoins ? c->index : 0);
            ParseHostPort(o.servers[at % n], 7777, cs.host, cs.port);
        }
        c->client.SetNickName("load " + std::to_string(c->room) + "/" + std::to_string(c->index));
        c->client.Connect(cs);
    }
    bool ok = PumpUntil(
        mine,
        all([](LoadClient* c) { return c->client.State() == ClientState::ConnectedToMaster; }), 30);
    if (!ok) fail("clients did not connect");
    // Servers sharing a registry place rooms by their loads: those must be known first,
    // as they would be when players come over minutes and not all in one second.
    if (ok && o.servers.size() > 1)
        PumpUntil(
            mine,
            [&] { return mine.front()->client.CountOfPlayers() >= o.rooms * o.playersPerRoom; },
            10);
    if (ok) {
        for (auto* c : mine)
            if (c->index == 0) {
                c->askedAt = NowMicros();
                c->client.CreateRoom(RoomName(c->room));
            }
        ok = PumpUntil(mine, all([](LoadClient* c) { return c->index != 0 || c->client.InRoom(); }),
                       30);
        if (!ok) fail("rooms were not created");
    }
    if (ok) {
        for (auto* c : mine)
            if (c->index != 0) {
                c->askedAt = NowMicros();
                c->client.JoinRoom(RoomName(c->room));
            }
        // A room made on another server is found there at once, by its name's claim.
        ok = PumpUntil(mine, all([](LoadClient* c) { return c->client.InRoom(); }), 30);
        if (!ok) {
            for (auto* c : mine)
                if (!c->client.InRoom())
                    std::fprintf(stderr, "kemudi-rooms-load: %s not in its room: %s at %s%s%s\n",
                                 c->client.NickName().c_str(), c->client.StateName().data(),
                                 c->client.ServerAddress().c_str(),
                                 c->failedJoin.empty() ? "" : ", refused: ",
                                 c->failedJoin.c_str());
            fail("clients did not join");
        }
    }
    if (ok) {
        for (auto* c : mine) {
            c->actor = c->client.LocalPlayer()->actor;
            c->view = c->client.AllocateViewId();
            c->client.SendInstantiate(c->view, "Bus", {0, 0, 0}, {0, 0, 0, 1});
        }
        ok = PumpUntil(
            mine, all([&](LoadClient* c) { return c->seenViews >= o.playersPerRoom - 1; }), 30);
        if (!ok) fail("objects did not reach every member");
    }
    sh.ready.fetch_add(1);
    if (!ok) return;
    PumpUntil(
        mine, [&] { return sh.start.load() != 0 || sh.failed.load() != 0; }, 120);
    if (sh.failed.load()) return;

    const std::int64_t start = sh.start.load(), end = sh.end.load();
    const std::int64_t streamEvery = 1000000 / std::max(1, o.streamRate);
    const auto callEvery = static_cast<std::int64_t>(1e6 / std::max(0.001, o.callRate));
    const std::int64_t frameEvery = o.sendFps > 0 ? 1000000 / o.sendFps : 0;
    std::mt19937 rng(static_cast<unsigned>(mine.front()->room * 7919 + 17));
    for (auto* c : mine) {  // spread the sends as real clients would be
        c->client.sendRate = o.streamRate;
        c->nextStream = start + static_cast<std::int64_t>(rng() % streamEvery);
        c->nextCall = start + static_cast<std::int64_t>(rng() % callEvery);
        if (frameEvery) c->nextFrame = start + static_cast<std::int64_t>(rng() % frameEvery);
    }
    auto streamDue = [&](LoadClient& c, std::int64_t t) {
        if (!o.unaligned) return c.client.StreamsDue();
        if (t < c.nextStream) return false;
        c.nextStream += streamEvery;
        return true;
    };
    // After the window: keep receiving until every call sent has arrived everywhere
    // (a loaded server may still be working through its queues), for 10 s at most.
    auto allArrived = [&] {
        for (auto* receiver : mine)
            for (auto* sender : mine) {
                if (sender->room != receiver->room) continue;
                auto it = receiver->callsFrom.find(sender->actor);
                if ((it == receiver->callsFrom.end() ? 0 : it->second) < sender->callsSent)
                    return false;
            }
        return true;
    };
    const std::int64_t drainUntil = end + 10000000;
    for (;;) {
        const std::int64_t now = NowMicros();
        if (now >= drainUntil || (now >= end + 200000 && allArrived())) break;
        const bool measuring = now >= start && now < end;
        for (auto* c : mine) {
            c->measuring = measuring;
            c->client.Service(0);
            if (now >= end) continue;
            const std::int64_t t = NowMicros();
            if (frameEvery) {
                if (t < c->nextFrame) continue;
                while (c->nextFrame <= t) c->nextFrame += frameEvery;
            }
            if (t >= start && streamDue(*c, t)) {
                Args v = Stamp(t);
                v.insert(v.end(),
                         {Value(0.25f), Value(1.0f), Value(0.0f), Value(0.0f),
                          Value(NetVec3{12.5f, 0.2f, -40.0f}), Value(NetQuat{0, 0.38f, 0, 0.92f})});
                if (c->client.SendStream(c->view, v)) ++c->streamsSent;
            }
            if (t >= c->nextCall) {
                Args v{Value(c->callSeq++)};
                const Args s = Stamp(t);
                v.insert(v.end(), s.begin(), s.end());
                if (c->client.SendRpc(c->view, "RPC_Load", RpcTarget::AllBuffered, v))
                    ++c->callsSent;
                c->nextCall += callEvery;
            }
            c->client.Flush();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (auto* c : mine) {
        c->quitting = true;
        c->client.Disconnect();
    }
    PumpUntil(mine,
              all([](LoadClient* c) { return c->client.State() == ClientState::Disconnected; }), 3);
}

double CpuTicks(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return utime + stime;
}

}  // namespace

LoadResult RunLoad(const LoadOptions& o) {
    LoadResult r;
    const int total = o.rooms * o.playersPerRoom;
    r.clients = total;
    r.rooms = o.rooms;
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int room = 0; room < o.rooms; ++room)
        for (int i = 0; i < o.playersPerRoom; ++i) {
            clients.push_back(std::make_unique<LoadClient>());
            clients.back()->room = room;
            clients.back()->index = i;
        }
    const int threads = std::max(1, std::min(o.threads, o.rooms));
    std::vector<std::vector<LoadClient*>> parts(static_cast<std::size_t>(threads));
    for (auto& c : clients) parts[static_cast<std::size_t>(c->room % threads)].push_back(c.get());

    Shared sh;
    std::vector<std::thread> workers;
    for (auto& part : parts) workers.emplace_back(Worker, part, std::cref(o), std::ref(sh));
    while (sh.ready.load() < threads) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    double cpu0 = -1;
    if (!sh.failed.load()) {
        const std::int64_t start = NowMicros() + 200000;
        sh.end.store(start + static_cast<std::int64_t>(o.seconds * 1e6));
        sh.start.store(start);
        std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::microseconds(start)));
        if (o.serverPid > 0) cpu0 = CpuTicks(o.serverPid);
        if (o.onWindow) o.onWindow(true);
        std::this_thread::sleep_until(
            SteadyClock::time_point(std::chrono::microseconds(sh.end.load())));
        if (o.onWindow) o.onWindow(false);
        if (o.serverPid > 0 && cpu0 >= 0) {
            const double cpu1 = CpuTicks(o.serverPid);
            r.serverCpuPercent =
                (cpu1 - cpu0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / o.seconds * 100.0;
        }
    }
    for (auto& w : workers) w.join();
    if (sh.failed.load()) r.failure = sh.failure;

    r.seconds = o.seconds;
    std::vector<float> lat;
    for (auto& c : clients) {
        r.delivered += c->delivered;
        r.streamsSent += c->streamsSent;
        r.callsSent += c->callsSent;
        r.errors += c->errors;
        lat.insert(lat.end(), c->latencyMs.begin(), c->latencyMs.end());
    }
    // Every member of a room (the sender too: the calls go to all) must get every call.
    for (auto& receiver : clients)
        for (auto& sender : clients) {
            if (sender->room != receiver->room) continue;
            auto it = receiver->callsFrom.find(sender->actor);
            const std::uint64_t got = it == receiver->callsFrom.end() ? 0 : it->second;
            if (got < sender->callsSent) r.reliableLost += sender->callsSent - got;
        }
    r.deliveredPerSecond = o.seconds > 0 ? static_cast<double>(r.delivered) / o.seconds : 0;
    if (r.serverCpuPercent >= 0 && r.delivered > 0)
        r.serverUsPerMsg =
            r.serverCpuPercent / 100.0 * o.seconds * 1e6 / static_cast<double>(r.delivered);
    auto percentile = [](std::vector<float>& v, double p) {
        if (v.empty()) return 0.0;
        auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return static_cast<double>(v[k]);
    };
    std::vector<float> creates, joins, direct, moved;
    for (auto& c : clients) {
        if (c->joinMs < 0) continue;
        const auto ms = static_cast<float>(c->joinMs);
        if (c->index == 0) {
            creates.push_back(ms);
            continue;
        }
        joins.push_back(ms);
        (c->redirected ? moved : direct).push_back(ms);
    }
    r.redirectedJoins = static_cast<int>(moved.size());
    r.createP50Ms = percentile(creates, 0.5);
    r.joinP50Ms = percentile(joins, 0.5);
    r.joinP99Ms = percentile(joins, 0.99);
    r.directJoinP50Ms = percentile(direct, 0.5);
    r.redirectedJoinP50Ms = percentile(moved, 0.5);
    if (!lat.empty()) {
        auto pct = [&](double p) { return percentile(lat, p); };
        r.p50Ms = pct(0.50);
        r.p99Ms = pct(0.99);
        r.maxMs = *std::max_element(lat.begin(), lat.end());
    }
    return r;
}

std::string ToJson(const LoadResult& r) {
    auto fixed = [](double v, int places) {  // figures as printed, not to the last bit
        const double scale = places == 0 ? 1 : places == 1 ? 10 : 100;
        return std::round(v * scale) / scale;
    };
    nlohmann::ordered_json j = {
        {"rooms", r.rooms},
        {"clients", r.clients},
        {"seconds", fixed(r.seconds, 1)},
        {"delivered", r.delivered},
        {"delivered_per_s", fixed(r.deliveredPerSecond, 0)},
        {"p50_ms", fixed(r.p50Ms, 2)},
        {"p99_ms", fixed(r.p99Ms, 2)},
        {"max_ms", fixed(r.maxMs, 2)},
        {"reliable_lost", r.reliableLost},
        {"errors", r.errors},
        {"streams_sent", r.streamsSent},
        {"calls_sent", r.callsSent},
        {"server_cpu_percent", fixed(r.serverCpuPercent, 1)},
        {"create_p50_ms", fixed(r.createP50Ms, 2)},
        {"join_p50_ms", fixed(r.joinP50Ms, 2)},
        {"join_p99_ms", fixed(r.joinP99Ms, 2)},
        {"redirected_joins", r.redirectedJoins},
        {"direct_join_p50_ms", fixed(r.directJoinP50Ms, 2)},
        {"redirected_join_p50_ms", fixed(r.redirectedJoinP50Ms, 2)},
    };
    if (r.serverUsPerMsg >= 0) j["server_us_per_msg"] = fixed(r.serverUsPerMsg, 2);
    if (!r.failure.empty()) j["failure"] = r.failure;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kemudi::net
