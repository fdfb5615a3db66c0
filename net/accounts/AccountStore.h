#pragma once
// Player accounts in SQLite: one account per device login, a session token handed out on
// the first login (only its hash is kept), a display name unique as it looks (case, confusable letters),
// and name/value statistics. Every input is checked here; SQL takes bound values only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace kemudi::net {

class AccountStore {
public:
    enum class Status { Ok, Created, BadInput, Unauthorized, NotFound, NameTaken, TooMany, Failed };
    struct Result {
        Status status = Status::Failed;
        std::string error;  // what a client is told when it is not Ok/Created
        std::string player;
        std::string name;
        std::string token;  // only on the login that created the account
    };

    // ":memory:" for tests. Nothing when the file cannot be opened as a store.
    static std::unique_ptr<AccountStore> Open(const std::string& path,
                                              std::string* error = nullptr);
    ~AccountStore();

    Result Login(const std::string& title, const std::string& device, const std::string& token,
                 bool create);
    Result Account(const std::string& token);
    Result SetName(const std::string& token, const std::string& name);
    Result Unlink(const std::string& token, const std::string& device);
    Result SetStatistics(const std::string& token,
                         const std::vector<std::pair<std::string, long long>>& stats);
    std::vector<std::pair<std::string, long long>> Statistics(const std::string& player);
    int Accounts();

    // Name rules: 5 to 24 characters of UTF-8 once cleaned (net/names: normalised, spaces
    // trimmed; nothing invisible, no controls or direction overrides), no '<' or '>'. A name
    // is kept cleaned and is taken when another account's looks the same. Empty when fine,
    // otherwise why not.
    static std::string CheckName(const std::string& name);

private:
    AccountStore() = default;
    std::optional<std::string> PlayerOf(const std::string& token);
    bool RekeyNames();
    sqlite3* db_ = nullptr;
};

}  // namespace kemudi::net
