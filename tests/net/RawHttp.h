#pragma once
// Plain sockets against the services' HTTP on loopback: a whole GET as a scraper sends it,
// and connections opened from a chosen 127.0.0.x address that send what a test says.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

namespace kemudi::net::testing {

// A TCP connection to 127.0.0.1:port from `from` (any 127.0.0.x); -1 when it fails.
inline int ConnectFrom(const char* from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the peer has closed `fd` (a read gives end of file or an error) within `ms`.
inline bool ClosedByPeer(int fd, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left < 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}

struct RawAnswer {
    int status = 0;  // 0: no answer
    std::string headers, body;
    std::string Header(const std::string& name) const {
        std::string lower = headers, key = "\r\n" + name + ":";
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto at = lower.find(key);
        if (at == std::string::npos) return {};
        auto begin = at + key.size();
        while (begin < headers.size() && headers[begin] == ' ') ++begin;
        return headers.substr(begin, headers.find("\r\n", begin) - begin);
    }
};

// One request on a fresh connection that is closed after the answer; gives up after `ms`.
inline RawAnswer RawRequest(int port, const std::string& method, const std::string& path,
                            const std::string& body = "", const char* from = "127.0.0.1",
                            int ms = 10000) {
    RawAnswer a;
    const int fd = ConnectFrom(from, port);
    if (fd < 0) return a;
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n";
    if (!body.empty() || method == "POST")
        req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n";
    req += "\r\n" + body;
    (void)!::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string in;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left < 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[16384];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto split = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.", 0) != 0 || split == std::string::npos || in.size() < 12) return a;
    a.status = std::stoi(in.substr(9, 3));
    a.headers = in.substr(0, split + 2);
    a.body = in.substr(split + 4);
    return a;
}

}  // namespace kemudi::net::testing
