#include "net/registry/RegistryLink.h"

#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "net/protocol/Protocol.h"
#include "net/registry/RecordSignature.h"
#include "net/protocol/Wire.h"
#include "net/server/ServerSettings.h"
#include "net/transport/EnetTransport.h"

namespace kemudi::net {

namespace {

// A record is believed only within these bounds, whoever wrote it.
constexpr std::size_t kMaxRecordRooms = kMaxRegistryRooms;
constexpr std::size_t kMaxIdBytes = 32;
constexpr int kMaxCount = 1 << 20;

// Takes a name unless another server holds it; renews it when this one does.
constexpr const char* kClaimScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == false or v == ARGV[1] then "
    "redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end "
    "return 0";
// Deletes a name only while its value is this server's id. If the claim expired and another server
// took the name, a plain DEL would remove that server's claim.
constexpr const char* kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end "
    "return 0";

std::string RandomId() {
    std::random_device rd;
    const std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Splits seconds into whole seconds and microseconds: 1.25 gives 1 and 250000.
timeval ToTimeval(double seconds) {
    timeval tv;
    tv.tv_sec = static_cast<long>(seconds);
    tv.tv_usec = static_cast<long>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    return tv;
}

// The room server's own rule for a new room's name, so that no name it takes can make
// its whole record unreadable to the others.
bool GoodName(const std::string& s) {
    if (s.empty() || s.size() > kMaxRoomName || !IsValidUtf8(s)) return false;
    for (unsigned char c : s)
        if (c < 0x20) return false;
    return true;
}

// Room names released but not yet told to Redis; past it a claim just expires.
constexpr std::size_t kMaxReleases = 4096;

// False when the key is missing, not an integer (3.0 is refused) or outside lo..hi. An unsigned
// value too large for long long turns negative in the conversion, so the callers' lo of 0 or 1
// refuses it too.
bool GetInt(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool GetBool(const nlohmann::json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// out is already overwritten when the length check fails, so a caller must discard it on false;
// ParseRecord gives up the whole record.
bool GetString(const nlohmann::json& j, const char* key, std::size_t max, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return out.size() <= max;
}

using ReplyPtr = std::unique_ptr<redisReply, void (*)(void*)>;

}  // namespace

std::string RecordText(const RegistryServer& s) {
    nlohmann::json rooms = nlohmann::json::array();
    for (const auto& r : s.rooms)
        rooms.push_back({{"name", r.name},
                         {"players", r.players},
                         {"max", r.maxPlayers},
                         {"open", r.isOpen},
                         {"visible", r.isVisible},
                         {"password", r.hasPassword}});
    nlohmann::json j = {{"id", s.id},
                        {"address", s.address},
                        {"players", s.players},
                        {"capacity", s.capacity},
                        {"maxRooms", s.maxRooms},
                        {"rooms", std::move(rooms)}};
    // A string that is not valid UTF-8 would make dump throw; with replace its bad bytes become
    // U+FFFD and the record is still written.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<RegistryServer> ParseRecord(std::string_view text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    RegistryServer s;
    std::string host;
    std::uint16_t port = 0;
    if (!GetString(j, "id", kMaxIdBytes, s.id) || s.id.empty() ||
        !GetString(j, "address", kMaxAddress, s.address) ||
        !ParseHostPort(s.address, 0, host, port) || host.empty() || port == 0 ||
        !GetInt(j, "players", 0, kMaxCount, s.players) ||
        !GetInt(j, "capacity", 0, kMaxCount, s.capacity) ||
        !GetInt(j, "maxRooms", 0, kMaxCount, s.maxRooms))
        return std::nullopt;
    auto rooms = j.find("rooms");
    if (rooms == j.end() || !rooms->is_array() || rooms->size() > kMaxRecordRooms)
        return std::nullopt;
    for (const auto& e : *rooms) {
        if (!e.is_object()) return std::nullopt;
        RegistryRoom r;
        if (!GetString(e, "name", kMaxRoomName, r.name) || !GoodName(r.name) ||
            !GetInt(e, "players", 0, static_cast<int>(kMaxRoomPlayers), r.players) ||
            !GetInt(e, "max", 1, static_cast<int>(kMaxRoomPlayers), r.maxPlayers) ||
            !GetBool(e, "open", r.isOpen) || !GetBool(e, "visible", r.isVisible) ||
            !GetBool(e, "password", r.hasPassword))
            return std::nullopt;
        s.rooms.push_back(std::move(r));
    }
    return s;
}

// Owns the hiredis connection. c is null while disconnected, and Command and Pipeline need it
// open, so Loop connects first.
struct RegistryLink::Context {
    redisContext* c = nullptr;
    std::string error;  // why the last connection ended
    ~Context() { Close(); }
    void Close() {
        if (c) {
            // errstr lies inside the context, so it is copied before redisFree. Closing again
            // leaves the earlier reason in place.
            error = c->err ? c->errstr : "connection closed";
            redisFree(c);
        }
        c = nullptr;
    }
    // One command; null (and the connection dropped) on any failure to talk.
    ReplyPtr Command(const std::vector<std::string>& args) {
        auto replies = Pipeline({args});
        return replies.empty() ? ReplyPtr(nullptr, freeReplyObject) : std::move(replies[0]);
    }
    // Several commands in one round trip; empty on failure.
    std::vector<ReplyPtr> Pipeline(const std::vector<std::vector<std::string>>& commands) {
        // Replies match commands by position. An error reply from Redis counts as a reply, so
        // callers check the type. An empty command list also gives an empty result, which is why
        // Loop skips the call when it has nothing to send.
        std::vector<ReplyPtr> out;
        for (const auto& args : commands) {
            std::vector<const char*> argv;
            std::vector<size_t> lens;
            for (const auto& a : args) {
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            if (redisAppendCommandArgv(c, static_cast<int>(args.size()), argv.data(),
                                       lens.data()) != REDIS_OK) {
                Close();
                return {};
            }
        }
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* r = nullptr;
            if (redisGetReply(c, &r) != REDIS_OK || !r) {
                // After an error hiredis cannot go on with this context. The replies already read
                // are dropped as well, so callers get all of them or none.
                Close();
                return {};
            }
            out.emplace_back(static_cast<redisReply*>(r), freeReplyObject);
        }
        return out;
    }
    std::string Error() const { return c && c->err ? c->errstr : error; }
};

RegistryLink::RegistryLink(RegistrySettings settings)
    : settings_(std::move(settings)), selfId_(RandomId()) {
    thread_ = std::thread([this] { Loop(); });
}

RegistryLink::~RegistryLink() {
    {
        // Set under the lock, so the link's thread cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::string RegistryLink::Key(std::string_view kind, std::string_view name) const {
    // Prefix "kemudi:", kind "room" and name "Lobby" give "kemudi:room:Lobby". The index of server
    // ids is the prefix plus "servers", built where it is used.
    return settings_.prefix + std::string(kind) + ":" + std::string(name);
}

void RegistryLink::Heartbeat(RegistryServer self) {
    {
        std::lock_guard lock(mutex_);
        self.id = selfId_;
        // Replaces a record not yet sent, so a slow Redis gets the latest one and not a backlog.
        // The id is the link's own, whatever the caller filled in.
        beat_ = std::move(self);
    }
    wake_.notify_all();
}

void RegistryLink::Claim(std::uint64_t ticket, std::string name) {
    {
        std::lock_guard lock(mutex_);
        claims_.emplace_back(ticket, std::move(name));
    }
    wake_.notify_all();
}

void RegistryLink::LookUp(std::uint64_t ticket, std::string name) {
    {
        std::lock_guard lock(mutex_);
        lookups_.emplace_back(ticket, std::move(name));
    }
    wake_.notify_all();
}

void RegistryLink::Release(std::string name) {
    {
        std::lock_guard lock(mutex_);
        if (releases_.size() >= kMaxReleases) return;
        releases_.push_back(std::move(name));
    }
    wake_.notify_all();
}

bool RegistryLink::Take(Report& out) {
    // One report per call, oldest first, so a caller repeats until it gets false. An older report
    // may have lost its view but still holds its claim answers.
    std::lock_guard lock(mutex_);
    if (reports_.empty()) return false;
    out = std::move(reports_.front());
    reports_.pop_front();
    return true;
}

bool RegistryLink::Connect(Context& ctx, std::string& error) {
    ctx.Close();
    ctx.c = redisConnectWithTimeout(settings_.host.c_str(), settings_.port,
                                    ToTimeval(settings_.timeoutSeconds));
    if (!ctx.c || ctx.c->err) {
        error = ctx.c ? ctx.c->errstr : "cannot allocate a connection";
        ctx.Close();
        return false;
    }
    redisSetTimeout(ctx.c, ToTimeval(settings_.timeoutSeconds));
    if (!settings_.password.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!settings_.user.empty()) auth.push_back(settings_.user);
        auth.push_back(settings_.password);
        auto reply = ctx.Command(auth);
        if (!reply || reply->type == REDIS_REPLY_ERROR) {
            // Redis's own words name neither user nor password.
            error = reply ? "authentication refused: " + std::string(reply->str, reply->len)
                          : ctx.Error();
            ctx.Close();
            return false;
        }
    }
    return true;
}

std::optional<RegistryServer> RegistryLink::Believe(std::string_view id, std::string_view value,
                                                    Report& report) const {
    const auto text = VerifyRecord(settings_.secret, value);
    auto record = text ? ParseRecord(*text) : std::nullopt;
    if (record && record->id == id) return record;
    if (report.rejected++ == 0) {
        for (char ch : id)
            report.rejectedId += (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ? ch : '?';
    }
    return std::nullopt;
}

bool RegistryLink::DoLookUps(Context& ctx,
                             const std::deque<std::pair<std::uint64_t, std::string>>& asks,
                             Report& report) {
    // Claims first, then the records of the servers they name, in two round trips.
    std::vector<std::vector<std::string>> gets;
    for (const auto& ask : asks) gets.push_back({"GET", Key("room", ask.second)});
    auto claims = ctx.Pipeline(gets);
    if (claims.empty()) return false;
    std::vector<std::string> ids;
    for (const auto& r : claims) {
        std::string id = r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : "";
        if (id.size() > kMaxIdBytes || id == selfId_) id.clear();
        ids.push_back(std::move(id));
    }
    std::vector<std::string> mget{"MGET"};
    for (const auto& id : ids)
        if (!id.empty()) mget.push_back(Key("server", id));
    std::vector<std::string> addresses(ids.size());
    if (mget.size() > 1) {
        auto records = ctx.Command(mget);
        if (!records || records->type != REDIS_REPLY_ARRAY ||
            records->elements != mget.size() - 1)
            return false;
        for (std::size_t i = 0, k = 0; i < ids.size(); ++i) {
            if (ids[i].empty()) continue;
            const redisReply* e = records->element[k++];
            if (e->type != REDIS_REPLY_STRING) continue;
            if (auto record = Believe(ids[i], std::string_view(e->str, e->len), report))
                addresses[i] = record->address;
        }
    }
    for (std::size_t i = 0; i < asks.size(); ++i)
        report.lookups.emplace_back(asks[i].first, std::move(addresses[i]));
    return true;
}

bool RegistryLink::DoHeartbeat(Context& ctx, const RegistryServer& self, Report& report) {
    // Own record, the servers' index and this server's room names, in one round trip.
    const auto ms = std::to_string(std::lround(settings_.ttlSeconds * 2000.0 / 3.0));
    std::vector<std::vector<std::string>> writes;
    writes.push_back(
        {"SET", Key("server", self.id), SignRecord(settings_.secret, RecordText(self)), "PX", ms});
    writes.push_back({"SADD", settings_.prefix + "servers", self.id});
    for (const auto& room : self.rooms)
        writes.push_back({"EVAL", kClaimScript, "1", Key("room", room.name), self.id, ms});
    writes.push_back({"SMEMBERS", settings_.prefix + "servers"});
    auto replies = ctx.Pipeline(writes);
    if (replies.empty()) return false;
    const redisReply* members = replies.back().get();
    if (members->type != REDIS_REPLY_ARRAY) return false;

    std::vector<std::string> ids;
    for (std::size_t i = 0; i < members->elements; ++i) {
        const redisReply* e = members->element[i];
        if (e->type != REDIS_REPLY_STRING) continue;
        std::string id(e->str, e->len);
        if (id != self.id && id.size() <= kMaxIdBytes) ids.push_back(std::move(id));
    }
    report.hasView = true;
    if (ids.empty()) return true;
    std::vector<std::string> get{"MGET"};
    for (const auto& id : ids) get.push_back(Key("server", id));
    auto records = ctx.Command(get);
    if (!records || records->type != REDIS_REPLY_ARRAY || records->elements != ids.size())
        return false;
    std::vector<std::string> gone{"SREM", settings_.prefix + "servers"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const redisReply* e = records->element[i];
        if (e->type != REDIS_REPLY_STRING) {
            gone.push_back(ids[i]);  // its record expired: the server stopped
            continue;
        }
        if (auto record = Believe(ids[i], std::string_view(e->str, e->len), report))
            report.others.push_back(std::move(*record));
    }
    if (gone.size() > 2 && !ctx.Command(gone)) return false;
    return true;
}

void RegistryLink::Loop() {
    Context ctx;
    bool wasReachable = false;
    std::string lastError;
    auto post = [&](Report r) {
        std::lock_guard lock(mutex_);
        // Only the newest view matters; claims are always kept.
        if (r.hasView)
            for (auto& old : reports_) {
                old.hasView = false;
                old.others.clear();
            }
        reports_.push_back(std::move(r));
    };
    for (;;) {
        std::optional<RegistryServer> beat;
        std::deque<std::pair<std::uint64_t, std::string>> claims;
        std::deque<std::string> releases;
        std::deque<std::pair<std::uint64_t, std::string>> lookups;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return stop_ || beat_ || !claims_.empty() || !releases_.empty() ||
                       !lookups_.empty();
            });
            if (stop_) break;
            beat.swap(beat_);
            claims.swap(claims_);
            releases.swap(releases_);
            lookups.swap(lookups_);
        }
        Report report;
        std::string error;
        bool ok = ctx.c || Connect(ctx, error);
        // Claims and releases in one round trip each, however many came at once.
        const auto ms = std::to_string(std::lround(settings_.ttlSeconds * 2000.0 / 3.0));
        std::vector<std::vector<std::string>> commands;
        for (const auto& claim : claims)
            commands.push_back({"EVAL", kClaimScript, "1", Key("room", claim.second), selfId_, ms});
        std::vector<ReplyPtr> replies;
        if (ok && !commands.empty() && (replies = ctx.Pipeline(commands)).empty()) {
            error = ctx.Error();
            ok = false;
        }
        for (std::size_t i = 0; i < claims.size(); ++i) {
            const redisReply* r = ok ? replies[i].get() : nullptr;
            report.claims.emplace_back(claims[i].first, !r || r->type != REDIS_REPLY_INTEGER
                                                            ? ClaimResult::Unreachable
                                                        : r->integer == 1 ? ClaimResult::Granted
                                                                          : ClaimResult::Taken);
        }
        commands.clear();
        for (const auto& name : releases)
            commands.push_back({"EVAL", kReleaseScript, "1", Key("room", name), selfId_});
        if (ok && !commands.empty() && ctx.Pipeline(commands).empty()) {
            error = ctx.Error();
            ok = false;
        }
        if (ok && !lookups.empty() && !DoLookUps(ctx, lookups, report)) {
            error = ctx.Error();
            ok = false;
        }
        if (report.lookups.empty())  // unanswered: the joins hear the room is not known
            for (const auto& ask : lookups) report.lookups.emplace_back(ask.first, "");
        if (ok && beat && !DoHeartbeat(ctx, *beat, report)) {
            error = ctx.Error();
            ok = false;
            report.hasView = false;
            report.others.clear();
        }
        if (!ok) ctx.Close();  // the next round connects anew
        report.reachable = ok;
        report.error = ok ? std::string() : error;
        // Something to say: claims answered, a view read, or reachability changed.
        if (!report.claims.empty() || !report.lookups.empty() || report.hasView ||
            ok != wasReachable ||
            (!ok && error != lastError))
            post(std::move(report));
        wasReachable = ok;
        lastError = error;
    }
    if (ctx.c) ctx.Command({"DEL", Key("server", selfId_)});
}

}  // namespace kemudi::net
