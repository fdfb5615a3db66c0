#pragma once
// Silent and slow TCP connections against the HTTP of kemudi-rooms (accounts or the
// operator's view) from many loopback addresses, while an honest client on 127.0.0.1 asks
// for a page ten times a second: how long the honest one waits is the figure.
#include <cstdint>
#include <string>

namespace kemudi::net {

struct SiegeOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7778;
    std::string path = "/v1/messages";
    int idle = 2000;      // connections that send nothing
    int slow = 500;       // connections that send a header byte every 0.3 s
    int perAddress = 20;  // hostile connections per source address (127.1.x.y)
    double seconds = 20;
};

struct SiegeResult {
    int honestTries = 0, honestFailed = 0;
    double honestMedianMs = 0, honestP99Ms = 0, honestMaxMs = 0;  // connect to last byte
    int hostileOpen = 0;           // hostile connections open at the end
    int hostileMaxOpen = 0;        // the most held at once
    std::uint64_t reconnects = 0;  // hostile connections the server closed and we reopened
    int addresses = 0;
};

SiegeResult RunHttpSiege(const SiegeOptions& o);
std::string ToJson(const SiegeResult& r);

}  // namespace kemudi::net
