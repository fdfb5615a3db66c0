#include "HttpSiege.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace kemudi::net {

namespace {
using Clock = std::chrono::steady_clock;

int Connect(const sockaddr_in& to, const char* from, bool blocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One whole request from 127.0.0.1; milliseconds, or a negative number when it failed.
double Honest(const sockaddr_in& to, const std::string& path) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(5);
    const int fd = Connect(to, "127.0.0.1", true);
    if (fd < 0) return -1;
    const std::string req = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::string in;
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size()))
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[8192];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
    ::close(fd);
    if (in.rfind("HTTP/1.1 200", 0) != 0 && in.rfind("HTTP/1.1 404", 0) != 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Hostile {
    int fd = -1;
    bool slow = false;
    std::size_t sent = 0;
    Clock::time_point next;
    char from[48] = {};
};
}  // namespace

SiegeResult RunHttpSiege(const SiegeOptions& o) {
    // Room for every hostile socket in this process.
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(o.port);
    ::inet_pton(AF_INET, o.host.c_str(), &to.sin_addr);

    SiegeResult r;
    std::vector<Hostile> hostile(static_cast<std::size_t>(o.idle + o.slow));
    const int per = std::max(1, o.perAddress);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const auto a = i / static_cast<std::size_t>(per);
        std::snprintf(hostile[i].from, sizeof hostile[i].from, "127.1.%zu.%zu", a / 250,
                      1 + a % 250);
        hostile[i].slow = i >= static_cast<std::size_t>(o.idle);
    }
    r.addresses = static_cast<int>((hostile.size() + per - 1) / per);
    static const std::string kHeader = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";

    std::atomic<bool> done{false};
    std::vector<double> times;
    std::thread honest([&] {
        // Ten requests a second once the siege is up, one after another.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        while (!done.load()) {
            const auto start = Clock::now();
            const double ms = Honest(to, o.path);
            ++r.honestTries;
            if (ms < 0)
                ++r.honestFailed;
            else
                times.push_back(ms);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
        }
    });

    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(o.seconds));
    std::vector<pollfd> polls;
    std::vector<std::size_t> which;
    bool first = true;
    while (Clock::now() < end) {
        const auto now = Clock::now();
        int open = 0;
        for (auto& h : hostile) {
            if (h.fd < 0) {
                h.fd = Connect(to, h.from, false);
                h.sent = 0;
                h.next = now;
                if (h.fd >= 0 && !first) ++r.reconnects;
            }
            if (h.fd < 0) continue;
            ++open;
            if (h.slow && now >= h.next) {
                const char byte = h.sent < kHeader.size() ? kHeader[h.sent] : 'a';
                if (::send(h.fd, &byte, 1, MSG_NOSIGNAL) == 1) ++h.sent;
                h.next = now + std::chrono::milliseconds(300);
            }
        }
        first = false;
        r.hostileMaxOpen = std::max(r.hostileMaxOpen, open);
        // Notice what the server closed.
        polls.clear();
        which.clear();
        for (std::size_t i = 0; i < hostile.size(); ++i)
            if (hostile[i].fd >= 0) {
                polls.push_back({hostile[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        ::poll(polls.data(), polls.size(), 20);
        for (std::size_t k = 0; k < polls.size(); ++k)
            if (polls[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[512];
                const ssize_t n = ::recv(polls[k].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0 && !(n < 0 && errno == EAGAIN)) {
                    ::close(polls[k].fd);
                    hostile[which[k]].fd = -1;
                }
            }
    }
    done = true;
    honest.join();
    for (auto& h : hostile)
        if (h.fd >= 0) {
            ++r.hostileOpen;
            ::close(h.fd);
        }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        r.honestMedianMs = times[times.size() / 2];
        r.honestP99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        r.honestMaxMs = times.back();
    }
    return r;
}

std::string ToJson(const SiegeResult& r) {
    const auto ms = [](double v) { return std::round(v * 100) / 100; };
    const nlohmann::ordered_json j = {{"honest_tries", r.honestTries},
                                      {"honest_failed", r.honestFailed},
                                      {"honest_median_ms", ms(r.honestMedianMs)},
                                      {"honest_p99_ms", ms(r.honestP99Ms)},
                                      {"honest_max_ms", ms(r.honestMaxMs)},
                                      {"hostile_open", r.hostileOpen},
                                      {"hostile_max_open", r.hostileMaxOpen},
                                      {"hostile_reconnects", r.reconnects},
                                      {"addresses", r.addresses}};
    return j.dump();
}

}  // namespace kemudi::net
