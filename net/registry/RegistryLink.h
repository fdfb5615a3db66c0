#pragma once
// The room servers' shared registry in Redis: each server keeps its record there (address,
// load, rooms; never a password) under a key that expires unless heartbeats renew it, and
// claims the names of its rooms so that no two servers hold rooms of the same name.
// Redis is only ever called on the link's own thread; the server's thread hands it the
// latest record and name claims and takes back what it learnt, without waiting.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kemudi::net {

struct RegistryRoom {
    std::string name;
    int players = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool hasPassword = false;
    bool operator==(const RegistryRoom&) const = default;
};

struct RegistryServer {
    std::string id;       // random, one per run
    std::string address;  // "HOST:PORT" clients connect to
    int players = 0;      // connections welcomed
    int capacity = 0;     // connections it takes
    int maxRooms = 0;
    std::vector<RegistryRoom> rooms;
    bool operator==(const RegistryServer&) const = default;
};

// A record as stored (JSON), and back; nullopt when it breaks any bound (names, counts,
// an address that is not HOST:PORT), so a broken record is never believed in part.
std::string RecordText(const RegistryServer& server);
std::optional<RegistryServer> ParseRecord(std::string_view text);

struct RegistrySettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    // A record lives two thirds of this; heartbeats come every third, so a server that
    // stops is gone from the registry within it.
    double ttlSeconds = 5;
    double timeoutSeconds = 0.5;  // connecting and each reply
    std::string prefix = "kemudi:";
    std::string user;      // Redis ACL user; empty: the default user
    std::string password;  // empty: no AUTH
    // Signs this server's record and is needed to believe another's (empty: records are
    // neither signed nor checked).
    std::string secret;
};

enum class ClaimResult { Granted, Taken, Unreachable };

class RegistryLink {
public:
    explicit RegistryLink(RegistrySettings settings);
    ~RegistryLink();  // takes this server's record out (at most one timeout)
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;

    // Writes the record (renewing it and the claims of its rooms) and reads the others'.
    void Heartbeat(RegistryServer self);
    void Claim(std::uint64_t ticket, std::string name);
    void Release(std::string name);
    // Which server holds the room of that name now, from its claim: answered in a report,
    // with the holder's address (empty when nobody does or its record does not verify).
    void LookUp(std::uint64_t ticket, std::string name);

    struct Report {
        bool reachable = false;
        std::string error;  // why not
        bool hasView = false;
        std::vector<RegistryServer> others;  // when hasView
        std::vector<std::pair<std::uint64_t, ClaimResult>> claims;
        std::vector<std::pair<std::uint64_t, std::string>> lookups;  // ticket, address
        int rejected = 0;        // records read that did not verify
        std::string rejectedId;  // the first of them (printable characters only)
    };
    // What the link learnt since the last call; false when nothing.
    bool Take(Report& out);

private:
    struct Context;
    void Loop();
    bool Connect(Context& ctx, std::string& error);
    bool DoHeartbeat(Context& ctx, const RegistryServer& self, Report& report);
    bool DoLookUps(Context& ctx, const std::deque<std::pair<std::uint64_t, std::string>>& asks,
                   Report& report);
    // A record read from Redis, believed only when it verifies and parses.
    std::optional<RegistryServer> Believe(std::string_view id, std::string_view value,
                                          Report& report) const;
    std::string Key(std::string_view kind, std::string_view name) const;

    RegistrySettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::optional<RegistryServer> beat_;  // the record to write next
    std::string selfId_;
    std::deque<std::pair<std::uint64_t, std::string>> claims_;
    std::deque<std::string> releases_;
    std::deque<std::pair<std::uint64_t, std::string>> lookups_;
    std::deque<Report> reports_;
    std::thread thread_;
};

}  // namespace kemudi::net
