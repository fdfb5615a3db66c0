#include "net/accounts/AccountStore.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <random>

#include "net/names/Names.h"

namespace kemudi::net {

namespace {
// The first limits the entries of one call, not what a player may gather over several; the second
// is in bytes.
constexpr std::size_t kMaxStats = 64, kMaxStatName = 32;

// High half first, so 0x3F becomes "3f". Hashes are compared as text with stored ones, so the
// digits must stay lowercase.
std::string Hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 0xF];
    }
    return out;
}

// Gives two characters per byte: 8 makes a 16-character player id and 32 a 64-character token, the
// length IsToken demands. Each byte takes the low eight bits of one draw.
std::string RandomHex(int bytes) {
    std::random_device rd;
    std::vector<unsigned char> b(bytes);
    for (auto& c : b) c = static_cast<unsigned char>(rd());
    return Hex(b.data(), b.size());
}

// Tokens are kept as their SHA-256 only: the file alone lets nobody log in.
std::string Sha256(const std::string& text) {
    // The buffer fits the largest digest the library has; n receives the real length, 32 bytes
    // here, which gives 64 hex digits.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr);
    return Hex(out, n);
}

bool IsHex(const std::string& s, std::size_t n) {
    return s.size() == n && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}
bool IsDevice(const std::string& s) {
    return s.size() >= 8 && s.size() <= 64 &&
           s.find_first_not_of(
               "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_") ==
               std::string::npos;
}
// Either case passes this check, but the hash is taken of the text as sent, so a token whose
// letters were changed to uppercase finds no account.
bool IsToken(const std::string& s) { return IsHex(s, 64); }

// Code points of well-formed UTF-8; -1 when it is not.
int CodePoints(const std::string& s) {
    // The loop header counts once per character while the body moves i by that character's length,
    // so an empty string gives 0.
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so "é" (C3 A9) takes two bytes
        // and counts once. A continuation byte in lead position gives 0 and is refused.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // The length is checked before the continuation bytes are read, so a character cut off at
        // the end is never read past the string.
        if (n == 0 || i + n > s.size()) return -1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
        if (n > 1 && c < 0xC2) return -1;  // overlong
        i += n;
    }
    return count;
}

// One prepared statement with bound values, finalised when it goes.
struct Stmt {
    // Stays null when preparing fails. Step then reports an error and finalising does nothing, so
    // callers need to check only Step.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary
    // such as Sha256(token) may be passed.
    Stmt& Bind(int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, long long v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    int Step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
    // Columns count from 0 and are valid only after Step gave a row. NULL reads as empty, as with
    // the name of an account that never set one.
    std::string Text(int col) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return t ? t : "";
    }
};

AccountStore::Result Fail(AccountStore::Status status, std::string error) {
    AccountStore::Result r;
    r.status = status;
    r.error = std::move(error);
    return r;
}
}  // namespace

std::unique_ptr<AccountStore> AccountStore::Open(const std::string& path, std::string* error) {
    std::unique_ptr<AccountStore> store(new AccountStore);
    auto failed = [&](const char* what) -> std::unique_ptr<AccountStore> {
        if (error)
            *error = std::string(what) + ": " +
                     (store->db_ ? sqlite3_errmsg(store->db_) : "no database");
        return nullptr;
    };
    if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return failed("cannot open the account store");
    sqlite3_busy_timeout(store->db_, 2000);
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS accounts (player TEXT PRIMARY KEY, title TEXT NOT NULL, device "
        "TEXT UNIQUE,"
        " token_hash TEXT UNIQUE, name TEXT, name_key TEXT UNIQUE, created INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS stats (player TEXT NOT NULL, name TEXT NOT NULL, value INTEGER "
        "NOT NULL,"
        " PRIMARY KEY (player, name));";
    if (sqlite3_exec(store->db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("cannot set up the account store");
    if (!store->RekeyNames()) return failed("cannot update the names' keys");
    return store;
}

AccountStore::~AccountStore() {
    if (db_) sqlite3_close(db_);
}

// A name is taken when either of its two likeness keys is (net/names). Stores made before
// kept one ASCII-lower-case key: both are computed once. Where two old names now look
// alike, the later keeps its old key and no second one (its owner keeps the name; nobody
// new can take either).
bool AccountStore::RekeyNames() {
    Stmt version(db_, "PRAGMA user_version");
    if (version.Step() != SQLITE_ROW) return false;
    if (sqlite3_column_int(version.s, 0) >= 1) return true;
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (!exec("BEGIN")) return false;
    std::vector<std::pair<std::string, std::string>> names;
    bool ok = exec("ALTER TABLE accounts ADD COLUMN caps_key TEXT") &&
              exec("CREATE UNIQUE INDEX accounts_caps_key ON accounts (caps_key)");
    {
        Stmt q(db_, "SELECT player, name FROM accounts WHERE name IS NOT NULL ORDER BY created");
        while (ok && q.Step() == SQLITE_ROW) names.emplace_back(q.Text(0), q.Text(1));
    }
    for (const auto& [player, name] : names) {
        if (!ok) break;
        Stmt up(db_, "UPDATE accounts SET name_key = ?, caps_key = ? WHERE player = ?");
        const int rc =
            up.Bind(1, NameKey(name)).Bind(2, NameCapitalKey(name)).Bind(3, player).Step();
        ok = rc == SQLITE_DONE || (rc & 0xFF) == SQLITE_CONSTRAINT;
    }
    if (!ok || !exec("PRAGMA user_version = 1") || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

std::string AccountStore::CheckName(const std::string& name) {
    const auto cleaned = CleanName(name);
    if (!cleaned.error.empty()) return cleaned.error;
    const int n = CountCodePoints(cleaned.name);
    if (n < 5 || n > 24) return "a name has 5 to 24 characters";
    for (unsigned char c : cleaned.name)
        if (c == '<' || c == '>') return "the name has a character that is not allowed";
    return {};
}

std::optional<std::string> AccountStore::PlayerOf(const std::string& token) {
    // A malformed token is refused without a query. After Unlink the stored hash is NULL, which
    // equals nothing, so the old token stops working.
    if (!IsToken(token)) return std::nullopt;
    Stmt q(db_, "SELECT player FROM accounts WHERE token_hash = ?");
    q.Bind(1, Sha256(token));
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    return q.Text(0);
}

// A known device gets in with its own token, an unknown one gets an account only if create is set.
// The title is stored on creation and not compared on later logins.
AccountStore::Result AccountStore::Login(const std::string& title, const std::string& device,
                                         const std::string& token, bool create) {
    if (!IsHex(title, 6))
        return Fail(Status::BadInput, "the title identifier is six hexadecimal digits");
    if (!IsDevice(device)) return Fail(Status::BadInput, "the device identifier is not one");
    if (!token.empty() && !IsToken(token))
        return Fail(Status::BadInput, "the session token is not one");
    {
        // The block ends the lookup and finalises its statement before the insert below.
        Stmt q(db_, "SELECT player, token_hash, name FROM accounts WHERE device = ?");
        q.Bind(1, device);
        if (q.Step() == SQLITE_ROW) {
            // A device identifier is no secret: the account answers only its own session.
            if (token.empty() || q.Text(1) != Sha256(token))
                return Fail(Status::Unauthorized, "this device's account needs its session");
            Result r;
            r.status = Status::Ok;
            r.player = q.Text(0);
            r.name = q.Text(2);
            return r;
        }
    }
    if (!create) return Fail(Status::NotFound, "no account for this device");
    Result r;
    r.status = Status::Created;
    r.player = RandomHex(8);
    r.token = RandomHex(32);
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    Stmt ins(
        db_,
        "INSERT INTO accounts (player, title, device, token_hash, created) VALUES (?, ?, ?, ?, ?)");
    // Only the hash is stored, so the token in this Result is its one plain copy and cannot be
    // given out again.
    ins.Bind(1, r.player).Bind(2, title).Bind(3, device).Bind(4, Sha256(r.token)).Bind(5, now);
    // A clash in a unique column also ends here, and the new token is discarded with the Result.
    if (ins.Step() != SQLITE_DONE) return Fail(Status::Failed, "the account could not be made");
    return r;
}

AccountStore::Result AccountStore::Account(const std::string& token) {
    const auto player = PlayerOf(token);
    if (!player) return Fail(Status::Unauthorized, "not logged in");
    Stmt q(db_, "SELECT name FROM accounts WHERE player = ?");
    q.Bind(1, *player);
    Result r;
    r.status = Status::Ok;
    r.player = *player;
    if (q.Step() == SQLITE_ROW) r.name = q.Text(0);
    return r;
}

AccountStore::Result AccountStore::SetName(const std::string& token, const std::string& name) {
    const auto player = PlayerOf(token);
    if (!player) return Fail(Status::Unauthorized, "not logged in");
    if (auto why = CheckName(name); !why.empty()) return Fail(Status::BadInput, why);
    const std::string kept = CleanName(name).name;
    Stmt up(db_, "UPDATE accounts SET name = ?, name_key = ?, caps_key = ? WHERE player = ?");
    up.Bind(1, kept).Bind(2, NameKey(kept)).Bind(3, NameCapitalKey(kept)).Bind(4, *player);
    const int rc = up.Step();
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) return Fail(Status::NameTaken, "that name is taken");
    if (rc != SQLITE_DONE) return Fail(Status::Failed, "the name could not be kept");
    Result r;
    r.status = Status::Ok;
    r.player = *player;
    r.name = kept;
    return r;
}

// The row stays with its name and statistics but loses both device and session. The device is then
// free to create another account, and the name stays taken.
AccountStore::Result AccountStore::Unlink(const std::string& token, const std::string& device) {
    const auto player = PlayerOf(token);
    if (!player) return Fail(Status::Unauthorized, "not logged in");
    Stmt up(db_,
            "UPDATE accounts SET device = NULL, token_hash = NULL WHERE player = ? AND device = ?");
    up.Bind(1, *player).Bind(2, device);
    if (up.Step() != SQLITE_DONE) return Fail(Status::Failed, "the device could not be unlinked");
    // An update that matches no row also ends in SQLITE_DONE; only the count shows that the
    // session was good but the device was another.
    if (sqlite3_changes(db_) == 0)
        return Fail(Status::NotFound, "this device is not linked to the account");
    Result r;
    r.status = Status::Ok;
    r.player = *player;
    return r;
}

AccountStore::Result AccountStore::SetStatistics(
    const std::string& token, const std::vector<std::pair<std::string, long long>>& stats) {
    const auto player = PlayerOf(token);
    if (!player) return Fail(Status::Unauthorized, "not logged in");
    if (stats.size() > kMaxStats) return Fail(Status::BadInput, "too many statistics");
    // All names are checked before the transaction begins, so a bad one changes nothing.
    for (auto& [name, value] : stats)
        if (name.empty() || name.size() > kMaxStatName || CodePoints(name) < 0)
            return Fail(Status::BadInput, "a statistic's name is 1 to 32 bytes of text");
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    if (stats.empty()) {  // an empty update removes every statistic of the player
        Stmt del(db_, "DELETE FROM stats WHERE player = ?");
        ok = del.Bind(1, *player).Step() == SQLITE_DONE;
    }
    // Names not in the list keep their values. A name given twice keeps the later value: kills 3,
    // then kills 5, leaves 5.
    for (auto& [name, value] : stats) {
        Stmt up(db_, "INSERT OR REPLACE INTO stats (player, name, value) VALUES (?, ?, ?)");
        // After the first failure, ok && skips the remaining steps, and the rollback undoes those
        // already done.
        ok = ok && up.Bind(1, *player).Bind(2, name).Bind(3, value).Step() == SQLITE_DONE;
    }
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!ok) return Fail(Status::Failed, "the statistics could not be kept");
    Result r;
    r.status = Status::Ok;
    r.player = *player;
    return r;
}

// Takes a player id, not a token, so no session is checked here. An unknown player gives an empty
// list.
std::vector<std::pair<std::string, long long>> AccountStore::Statistics(const std::string& player) {
    std::vector<std::pair<std::string, long long>> out;
    Stmt q(db_, "SELECT name, value FROM stats WHERE player = ? ORDER BY name");
    q.Bind(1, player);
    while (q.Step() == SQLITE_ROW) out.emplace_back(q.Text(0), sqlite3_column_int64(q.s, 1));
    return out;
}

// Unlinked accounts are counted too; a failed query gives 0.
int AccountStore::Accounts() {
    Stmt q(db_, "SELECT COUNT(*) FROM accounts");
    return q.Step() == SQLITE_ROW ? sqlite3_column_int(q.s, 0) : 0;
}

}  // namespace kemudi::net
