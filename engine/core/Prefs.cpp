#include "engine/core/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"

namespace kemudi {

namespace {

// Values are cached in memory; every set is written through to SQLite at once
// (WAL, synchronous NORMAL: a crash of the game never loses a completed write).
class SqlitePrefStore final : public PrefStore {
public:
    ~SqlitePrefStore() override {
        for (auto* s : {upsert_, remove_}) sqlite3_finalize(s);
        if (db_) sqlite3_close(db_);
    }

    enum class Opened { Ok, Damaged, Unavailable };
    // Damaged: the file is not a readable store. Unavailable: it may be fine but cannot be
    // used now (locked by another process, no permission, disk full).
    Opened Open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return Verdict();
        sqlite3_busy_timeout(db_, 2000);
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL"))
            return Verdict();
        if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                  "ival INTEGER, fval REAL, sval TEXT)"))
            return Verdict();
        if (!QuickCheck()) return Opened::Damaged;
        if (!LoadAll()) {
            // A readable database whose prefs table is not ours (other columns) is no store
            // of this game's: reading it fails the same way every run.
            return (sqlite3_errcode(db_) & 0xFF) == SQLITE_ERROR ? Opened::Damaged : Verdict();
        }
        const bool ok =
            Prepare("INSERT OR REPLACE INTO prefs (key, kind, ival, fval, sval) VALUES (?,?,?,?,?)",
                    &upsert_) &&
            Prepare("DELETE FROM prefs WHERE key = ?", &remove_);
        return ok ? Opened::Ok : Verdict();
    }

    // Reads the settings of a store that cannot be written (a read-only folder, another
    // copy of the game holding it) and keeps them in memory only.
    bool ReadOnly(const std::string& path) {
        std::string uri = "file:";
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                static const char* hex = "0123456789ABCDEF";
                uri += '%';
                uri += hex[(c >> 4) & 0xF];
                uri += hex[c & 0xF];
            } else {
                uri += c;
            }
        }
        // Plain read-only first (sees a write-ahead log when one is there), then as an
        // unchanging file (needs no lock file beside it).
        for (const std::string& name : {uri, uri + "?immutable=1"}) {
            if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                nullptr) == SQLITE_OK &&
                LoadAll()) {
                sqlite3_close(db_);
                db_ = nullptr;
                return true;
            }
            sqlite3_close(db_);
            db_ = nullptr;
            cache_.clear();
        }
        return false;
    }

    bool HasKey(std::string_view key) const override { return cache_.count(key) > 0; }
    int GetInt(std::string_view key, int def) const override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return def;
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : def;
    }
    float GetFloat(std::string_view key, float def) const override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return def;
        const float* v = std::get_if<float>(&it->second);
        return v ? *v : def;
    }
    std::string GetString(std::string_view key, std::string_view def) const override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return std::string(def);
        const std::string* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(def);
    }
    void SetInt(std::string_view key, int value) override { Set(key, value); }
    void SetFloat(std::string_view key, float value) override {
        if (!std::isfinite(value)) {
            Log::Warning("preference " + std::string(key) +
                         " not set: value is not a finite number");
            return;
        }
        Set(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, std::string(value));
    }
    void DeleteKey(std::string_view key) override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return;
        cache_.erase(it);
        if (!db_) return;
        sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        Step(remove_);
    }
    void DeleteAll() override {
        cache_.clear();
        if (db_) Exec("DELETE FROM prefs");
    }
    std::vector<std::pair<std::string, PrefValue>> All() const override {
        return {cache_.begin(), cache_.end()};
    }

private:
    Opened Verdict() const {
        const int code = db_ ? (sqlite3_errcode(db_) & 0xFF) : SQLITE_CANTOPEN;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opened::Damaged
                                                               : Opened::Unavailable;
    }

    void Set(std::string_view key, PrefValue value) {
        auto it = cache_.find(key);
        if (it != cache_.end() && it->second == value) return;  // nothing to write
        if (it == cache_.end())
            cache_.emplace(std::string(key), value);
        else
            it->second = value;
        if (!db_) return;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_null(upsert_, 4);
        sqlite3_bind_null(upsert_, 5);
        if (auto* i = std::get_if<int>(&value))
            sqlite3_bind_int(upsert_, 3, *i);
        else if (auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(upsert_, 4, *f);
        else {
            auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        Step(upsert_);
    }

    void Step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            Log::Error(std::string("preference store write failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    bool Exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool Prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(db_, sql, -1, out, nullptr) == SQLITE_OK;
    }
    // False only when the check itself finds damage; a check that cannot run (a lock)
    // leaves the verdict to the reads that follow.
    bool QuickCheck() {
        sqlite3_stmt* s = nullptr;
        if (!Prepare("PRAGMA quick_check", &s)) return Verdict() != Opened::Damaged;
        bool ok;
        if (sqlite3_step(s) == SQLITE_ROW) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            ok = text && std::string_view(text) == "ok";
        } else {
            ok = Verdict() != Opened::Damaged;
        }
        sqlite3_finalize(s);
        return ok;
    }
    bool LoadAll() {
        sqlite3_stmt* s = nullptr;
        if (!Prepare("SELECT key, kind, ival, fval, sval FROM prefs", &s)) return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!k) continue;
            switch (sqlite3_column_int(s, 1)) {
                case 0: cache_[k] = sqlite3_column_int(s, 2); break;
                case 1: cache_[k] = static_cast<float>(sqlite3_column_double(s, 3)); break;
                case 2: {
                    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
                    cache_[k] = std::string(v ? v : "");
                    break;
                }
                default: break;  // a kind this version does not know: skip it
            }
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, PrefValue, std::less<>> cache_;
};

PrefStore* gCurrent = nullptr;

}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() { return std::make_unique<SqlitePrefStore>(); }

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const fs::path dir = fs::path(path).parent_path(); !dir.empty())
        fs::create_directories(dir, ec);
    auto store = std::make_unique<SqlitePrefStore>();
    switch (store->Open(path)) {
        case SqlitePrefStore::Opened::Ok: return store;
        case SqlitePrefStore::Opened::Unavailable: {
            // The file may be perfectly good (a read-only folder, another copy of the game
            // holds it): leave it alone, read what it holds, keep this run's changes in memory.
            store = std::make_unique<SqlitePrefStore>();
            if (store->ReadOnly(path)) {
                Log::Warning("preference store " + path +
                             " cannot be written; settings are read but changes in this run will "
                             "not be saved");
                return store;
            }
            Log::Error("preference store " + path +
                       " cannot be used now; settings of this run will not be kept");
            return std::make_unique<SqlitePrefStore>();
        }
        case SqlitePrefStore::Opened::Damaged: break;
    }
    store.reset();
    // Keep the damaged file for inspection and start afresh.
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string aside = path + ".corrupt-" + std::to_string(stamp);
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("preference store " + path + " is damaged and cannot be moved aside (" +
                   ec.message() + "); settings of this run will not be kept");
        return std::make_unique<SqlitePrefStore>();
    }
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix, ec);
    Log::Warning("preference store " + path + " was unreadable; moved to " + aside +
                 " and started a new one");
    store = std::make_unique<SqlitePrefStore>();
    if (store->Open(path) == SqlitePrefStore::Opened::Ok) return store;
    Log::Error("preference store " + path + " cannot be opened; settings will not be kept");
    return std::make_unique<SqlitePrefStore>();
}

namespace Prefs {
PrefStore& Store() {
    if (!gCurrent) {
        static std::unique_ptr<PrefStore> fallback = PrefStore::InMemory();
        return *fallback;
    }
    return *gCurrent;
}
void Use(PrefStore* store) { gCurrent = store; }
}  // namespace Prefs

}  // namespace kemudi
