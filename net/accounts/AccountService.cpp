#include "net/accounts/AccountService.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <regex>

#include "net/accounts/AccountStore.h"
#include "net/http/HttpServer.h"

namespace kemudi::net {

using json = nlohmann::json;

namespace {
constexpr std::size_t kMaxBody = 4096, kMaxFileBytes = 64 * 1024, kMaxPictureBytes = 4u << 20;
constexpr std::size_t kMaxPictures = 16;      // kept in memory at once

// The switch has no default, so a compiler with enum warnings can point out a status that is not
// mapped; the return after it covers values outside the enumeration.
int HttpStatus(AccountStore::Status s) {
    switch (s) {
        case AccountStore::Status::Ok: return 200;
        case AccountStore::Status::Created: return 201;
        case AccountStore::Status::BadInput: return 400;
        case AccountStore::Status::Unauthorized: return 401;
        case AccountStore::Status::NotFound: return 404;
        case AccountStore::Status::NameTaken: return 409;
        case AccountStore::Status::TooMany: return 429;
        case AccountStore::Status::Failed: return 500;
    }
    return 500;
}

void Answer(HttpResponse& res, int status, const json& body) {
    res.status = status;
    res.contentType = "application/json";
    res.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Token(const HttpRequest& req) {
    const std::string h = req.Header("Authorization");
    return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : std::string();
}

// A missing key, a value that is no string and a non-object all come out empty, leaving the
// refusal to the store's own checks. contains must come first: operator[] on a const object needs
// the key to exist.
std::string Field(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                                  : std::string();
}

// A small file of the data folder, or nothing (missing or too large).
std::optional<std::string> ReadSmall(const std::filesystem::path& p) {
    // With an error_code, a missing file is reported here instead of thrown.
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

struct AccountService::Impl {
    AccountSettings settings;
    // Times of something per address in the last minute. Only the asking address is
    // trimmed on each call and the rest once a second, so many addresses cost no more
    // per request than one.
    struct Window {
        std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> times;
        std::chrono::steady_clock::time_point swept;
    };
    // New accounts: one address cannot fill the store. Analytics lines: nor the log.
    Window created, posted;
    // Pictures as last read, on the HTTP thread only.
    struct Picture {
        std::shared_ptr<const std::string> bytes;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type changed;
    };
    std::map<std::string, Picture> pictures;
    std::unique_ptr<AccountStore> store;
    std::mutex storeLock;
    std::unique_ptr<HttpServer> http;
    int port = 0;

    // A file of the data folder; none without one (a name that cannot be there).
    std::filesystem::path File(const char* name) const {
        // The empty path makes file_size fail in ReadSmall, so without a data folder the config
        // answers 404 and the messages an empty list.
        return settings.dataDir.empty() ? std::filesystem::path()
                                        : std::filesystem::path(settings.dataDir) / name;
    }

    // At most `perMinute` times in the last minute from `address`; a yes is counted when
    // `count`. Called under the store's lock.
    bool Allowed(Window& w, const std::string& address, std::size_t perMinute, bool count) {
        const auto now = std::chrono::steady_clock::now();
        auto old = [&](auto& times) {
            while (!times.empty() && now - times.front() > std::chrono::minutes(1))
                times.pop_front();
        };
        if (now - w.swept > std::chrono::seconds(1)) {
            w.swept = now;
            for (auto it = w.times.begin(); it != w.times.end();) {
                old(it->second);
                it = it->second.empty() ? w.times.erase(it) : std::next(it);
            }
        }
        auto it = w.times.find(address);
        if (it != w.times.end()) old(it->second);
        // A crowd of addresses (an IPv6 block has billions) fills the table only so far;
        // past it, new addresses wait for the minute to pass.
        if (it == w.times.end() && w.times.size() >= settings.maxAddresses) return false;
        const bool ok = it == w.times.end() || it->second.size() < perMinute;
        if (ok && count) w.times[address].push_back(now);
        return ok;
    }
    bool MayCreate(const std::string& address) {
        return Allowed(created, address, settings.newAccountsPerMinute, false);
    }

    void Reply(HttpResponse& res, const AccountStore::Result& r) {
        if (r.status != AccountStore::Status::Ok && r.status != AccountStore::Status::Created) {
            Answer(res, HttpStatus(r.status), {{"error", r.error}});
            return;
        }
        json body{{"player", r.player}, {"name", r.name}};
        if (!r.token.empty()) body["token"] = r.token;
        Answer(res, HttpStatus(r.status), body);
    }

    // Every account call: a JSON object body (or none), under the store's lock.
    template <class F> void Route(const char* path, bool post, F handler) {
        auto wrapped = [this, handler](const HttpRequest& req, HttpResponse& res) {
            json body = json::object();
            if (!req.body.empty()) {
                body = json::parse(req.body, nullptr, false);
                if (!body.is_object())
                    return Answer(res, 400, {{"error", "the body is not a JSON object"}});
            }
            std::lock_guard lock(storeLock);
            Reply(res, handler(req, body));
        };
        http->Route(post ? "POST" : "GET", path, wrapped);
    }

    void Routes() {
        Route("/v1/login", true, [this](const HttpRequest& req, const json& b) {
            bool create =
                b.contains("create") && b["create"].is_boolean() && b["create"].get<bool>();
            const bool throttled = create && !MayCreate(req.address);
            auto r = store->Login(Field(b, "title"), Field(b, "device"), Field(b, "token"),
                                  create && !throttled);
            if (throttled && r.status == AccountStore::Status::NotFound) {
                r.status = AccountStore::Status::TooMany;
                r.error = "too many new accounts from this address; try again in a minute";
            }
            if (r.status == AccountStore::Status::Created) {
                created.times[req.address].push_back(std::chrono::steady_clock::now());
                spdlog::info("account {} created", r.player);
            } else if (r.status == AccountStore::Status::Unauthorized)
                spdlog::info("login refused: wrong session");
            return r;
        });
        Route("/v1/account", false,
              [this](const HttpRequest& req, const json&) { return store->Account(Token(req)); });
        Route("/v1/name", true, [this](const HttpRequest& req, const json& b) {
            return store->SetName(Token(req), Field(b, "name"));
        });
        Route("/v1/unlink", true, [this](const HttpRequest& req, const json& b) {
            auto r = store->Unlink(Token(req), Field(b, "device"));
            if (r.status == AccountStore::Status::Ok)
                spdlog::info("account {} unlinked its device", r.player);
            return r;
        });
        Route("/v1/stats", true, [this](const HttpRequest& req, const json& b) {
            std::vector<std::pair<std::string, long long>> stats;
            const json list = b.contains("stats") ? b["stats"] : json();
            if (!list.is_array()) {
                AccountStore::Result bad;
                bad.status = AccountStore::Status::BadInput;
                bad.error = "stats is a list";
                return bad;
            }
            for (const auto& s : list) {
                if (!s.is_object() || !s.contains("value") || !s["value"].is_number_integer()) {
                    AccountStore::Result bad;
                    bad.status = AccountStore::Status::BadInput;
                    bad.error = "a statistic is {name, value}";
                    return bad;
                }
                stats.emplace_back(Field(s, "name"), s["value"].get<long long>());
            }
            return store->SetStatistics(Token(req), stats);
        });
        http->Route("GET", "/v1/config", [this](const HttpRequest&, HttpResponse& res) {
            const auto text = ReadSmall(File("config.json"));
            const auto j = text ? json::parse(*text, nullptr, false) : json();
            Answer(res, j.is_object() ? 200 : 404,
                   j.is_object() ? j : json{{"error", "no config"}});
        });
        http->Route("GET", "/v1/messages", [this](const HttpRequest& req, HttpResponse& res) {
            long long after = 0;
            try {
                const auto a = req.Query("after");
                after = a ? std::stoll(*a) : 0;
            } catch (...) {
                return Answer(res, 400, {{"error", "after is a number"}});
            }
            const auto text = ReadSmall(File("messages.json"));
            const auto all = text ? json::parse(*text, nullptr, false) : json::array();
            json out = json::array();
            if (all.is_array())
                for (const auto& m : all)
                    if (m.is_object() && m.contains("id") && m["id"].is_number_integer() &&
                        m["id"].get<long long>() > after && m.contains("data") &&
                        m["data"].is_object())
                        out.push_back({{"id", m["id"]}, {"data", m["data"]}});
            Answer(res, 200, out);
        });
        // Pictures the game shows (banner, promotion icons, the cross-promotion image):
        // plain names of the data folder's "pictures", nothing else.
        http->Prefix("GET", "/v1/pictures/", [this](const HttpRequest& req, HttpResponse& res) {
            static const std::regex kPicture(R"(/v1/pictures/([A-Za-z0-9_-]{1,64}\.(png|jpg)))");
            std::smatch match;
            std::error_code ec;
            if (settings.dataDir.empty() || !std::regex_match(req.path, match, kPicture))
                return Answer(res, 404, {{"error", "no such picture"}});
            const auto path = File("pictures") / match[1].str();
            const auto size = std::filesystem::file_size(path, ec);
            const auto changed = std::filesystem::last_write_time(path, ec);
            if (ec || size > kMaxPictureBytes)
                return Answer(res, 404, {{"error", "no such picture"}});
            // One copy of a picture serves every answer, however many wait to be read.
            auto& kept = pictures[match[1].str()];
            if (!kept.bytes || kept.size != size || kept.changed != changed) {
                std::ifstream f(path, std::ios::binary);
                auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(f),
                                                           std::istreambuf_iterator<char>());
                kept = {std::move(bytes), size, changed};
            }
            res.shared = kept.bytes;
            if (pictures.size() > kMaxPictures) pictures = {{match[1].str(), Picture(kept)}};
            res.contentType = match[2].str() == "png" ? "image/png" : "image/jpeg";
        });
        http->Route("POST", "/v1/events", [this](const HttpRequest& req, HttpResponse& res) {
            const auto j = json::parse(req.body, nullptr, false);
            if (!j.is_object() || !j.contains("event") || !j["event"].is_string())
                return Answer(res, 400,
                              {{"error", "an event is a JSON object with an event name"}});
            if (settings.dataDir.empty())
                return Answer(res, 503, {{"error", "events are not kept here"}});
            std::lock_guard lock(storeLock);
            if (!Allowed(posted, req.address, settings.eventsPerMinute, true))
                return Answer(res, 429, {{"error", "too many events; try again in a minute"}});
            std::error_code ec;
            const auto path = File("events.jsonl");
            const auto size = std::filesystem::file_size(path, ec);
            if (!ec && size > settings.maxEventsBytes)
                return Answer(res, 507, {{"error", "no room for events"}});
            std::ofstream(path, std::ios::app)
                << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
            Answer(res, 200, json::object());
        });
    }
};

AccountService::AccountService(AccountSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
}

// The thread must be joined before Impl goes, as destroying a joinable std::thread terminates the
// process.
AccountService::~AccountService() { Stop(); }

bool AccountService::Start(std::string* error) {
    auto& m = *impl_;
    // Without a data folder nothing is written anywhere: the accounts last as long as the run.
    if (m.settings.dataDir.empty())
        spdlog::warn(
            "kemudi-rooms: no --data-dir, so accounts are kept in memory only and the config, "
            "messages and pictures are not served");
    m.store = AccountStore::Open(
        m.settings.dataDir.empty() ? ":memory:" : m.File("accounts.db").string(), error);
    if (!m.store) return false;
    HttpLimits limits = m.settings.limits;
    limits.maxBody = kMaxBody;
    m.http = std::make_unique<HttpServer>(limits);
    m.Routes();
    if (!m.http->Start(m.settings.bind, m.settings.port, error)) return false;
    m.port = m.http->Port();
    spdlog::info("kemudi-rooms accounts and config on http://{}:{}", m.settings.bind, m.port);
    return true;
}

void AccountService::Stop() {
    if (impl_ && impl_->http) impl_->http->Stop();
}

int AccountService::Port() const { return impl_->port; }

}  // namespace kemudi::net
