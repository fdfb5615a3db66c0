/*
 * Runs a room server on a thread of its own inside this process. Start launches Run and waits
 * until it serves or has failed; the destructor sets stop_ and joins, which leaves Run time to say
 * goodbye. While serving, Run copies the server's counters into atomics, so they can be read
 * without touching the server.
 */
#include "net/server/LocalServer.h"

#include <time.h>

#include "net/transport/EnetTransport.h"

namespace kemudi::net {

namespace {
std::int64_t ThreadCpuNanos() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

std::unique_ptr<LocalServer> LocalServer::Start(ServerSettings settings, std::string* error,
                                                LogSink log) {
    std::unique_ptr<LocalServer> s(new LocalServer());
    std::atomic<int> ready{0};  // 1 serving, -1 failed
    std::string why;
    s->thread_ =
        std::thread(&LocalServer::Run, s.get(), std::move(settings), std::move(log), &why, &ready);
    while (ready.load() == 0) std::this_thread::yield();
    if (ready.load() < 0) {
        // Run writes why before it stores -1, and both variables live on this stack; joining first
        // means the thread is done with them before Start returns.
        s->thread_.join();
        if (error) *error = why;
        return nullptr;
    }
    return s;
}

void LocalServer::Run(ServerSettings settings, LogSink log, std::string* error,
                      std::atomic<int>* ready) {
    // The ENet host lives and dies on this thread.
    auto transport = EnetTransport::Listen(settings.bind, settings.port, TransportSlots(settings),
                                           settings.maxMessageBytes, error);
    if (!transport) {
        ready->store(-1);
        return;
    }
    transport->SetDefaultTimeout(settings.timeoutSeconds);
    // Set before ready becomes 1, so the port is known once Start returns. The settings are used
    // up to here because the next line moves them away.
    port_ = transport->Port();
    RoomServer server(*transport, std::move(settings), {}, std::move(log));
    ready->store(1);
    const std::int64_t cpu0 = ThreadCpuNanos();
    server.Run(stop_, [&] {
        playersOnline_.store(server.PlayersOnline(), std::memory_order_relaxed);
        relayed_.store(server.Counters().relayed, std::memory_order_relaxed);
        cpuNanos_.store(ThreadCpuNanos() - cpu0, std::memory_order_relaxed);
    });
    server.Shutdown();
    // Give the goodbyes a moment to leave.
    for (int i = 0; i < 10; ++i) server.Service(5);
}

LocalServer::~LocalServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace kemudi::net
