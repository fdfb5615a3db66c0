#include "GarbageFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace kemudi::net {

namespace {
using Clock = std::chrono::steady_clock;
}

GarbageFlood::GarbageFlood(const std::string& host, std::uint16_t port,
                           const GarbageOptions& options)
    : options_(options) {
    in_addr to{};
    if (inet_pton(AF_INET, host.c_str(), &to) != 1) to.s_addr = htonl(INADDR_LOOPBACK);
    if (options_.perSecond <= 0) return;
    const int n = std::max(1, std::min(options_.threads, options_.sources));
    for (int t = 0; t < n; ++t) {
        const int first = options_.sources * t / n, last = options_.sources * (t + 1) / n;
        threads_.emplace_back(
            [=, this] { Run(to.s_addr, port, first, last - first, options_.perSecond / n); });
    }
}

GarbageFlood::~GarbageFlood() { Stop(); }

void GarbageFlood::Stop() {
    stop_ = true;
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void GarbageFlood::Run(std::uint32_t toHost, std::uint16_t port, int first, int sources,
                       double perSecond) {
    // Loopback only: the sources are 127.0.0.2 on, the target is what was given.
    std::vector<int> sockets;
    for (int i = first; i < first + sources; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7F000002u + static_cast<std::uint32_t>(i % 250));
        if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(fd);
            continue;
        }
        sockets.push_back(fd);
    }
    if (sockets.empty()) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = toHost;
    to.sin_port = htons(port);
    constexpr std::size_t kBatch = 64, kMax = 1400;
    std::mt19937 rng(7 + static_cast<unsigned>(first));
    std::vector<std::uint8_t> bytes(kBatch * kMax);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    std::vector<iovec> vecs(kBatch);
    std::vector<mmsghdr> msgs(kBatch);
    const auto start = Clock::now();
    std::uint64_t offered = 0;
    std::size_t turn = 0;
    while (!stop_.load(std::memory_order_relaxed)) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        const auto due = static_cast<std::uint64_t>(t * perSecond);
        if (offered >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        const std::size_t n = std::min<std::uint64_t>(kBatch, due - offered);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t size =
                options_.bytes > 0 ? static_cast<std::size_t>(options_.bytes) : 1 + rng() % kMax;
            vecs[i] = {bytes.data() + i * kMax, std::min(size, kMax)};
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = &to;
            msgs[i].msg_hdr.msg_namelen = sizeof to;
            msgs[i].msg_hdr.msg_iov = &vecs[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int fd = sockets[turn++ % sockets.size()];
        const int r = sendmmsg(fd, msgs.data(), static_cast<unsigned>(n), 0);
        offered += n;
        if (r > 0) {
            sent_.fetch_add(static_cast<std::uint64_t>(r), std::memory_order_relaxed);
        }
    }
    seconds_ = std::chrono::duration<double>(Clock::now() - start).count();  // alike for all
    for (int fd : sockets) close(fd);
}

}  // namespace kemudi::net
