#pragma once
// The HTTP face of kemudi-rooms beside the room service: accounts (AccountStore), the
// remote config and the messages the game reads, and analytics lines it posts. Runs on
// its own thread; the store is used under one lock. docs/protocol.md lists the calls.
#include <memory>
#include <string>

#include "net/http/HttpServer.h"

namespace kemudi::net {

struct AccountSettings {
    std::string bind = "127.0.0.1";
    int port = 7778;      // 0: no HTTP service
    std::string dataDir;  // accounts.db, config.json, messages.json, events.jsonl
    std::size_t maxEventsBytes = 64u << 20;
    std::size_t newAccountsPerMinute = 10;  // from one address
    std::size_t eventsPerMinute = 60;       // analytics lines from one address
    std::size_t maxAddresses = 65536;       // counted for each of those a minute, at most
    HttpLimits limits{};                    // connections per address, request deadline
};

class AccountService {
public:
    explicit AccountService(AccountSettings settings);
    ~AccountService();
    // Opens the store and starts listening; false (with the reason) when it cannot.
    bool Start(std::string* error);
    void Stop();
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kemudi::net
