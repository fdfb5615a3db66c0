#pragma once
// The player's account at the game's server: device login (the server hands out a
// session token on first login, kept in the data folder and never shown), account info,
// display name, unlinking and statistics. Every answer arrives on the main thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

class AccountBackend : public Service {
public:
    using Fail = std::function<void(const std::string& errorReport)>;
    struct Info {
        std::string playerId, displayName;
    };

    static AccountBackend& Get() { return Runtime::Current().Get<AccountBackend>(); }

    // "http://HOST:PORT" of the account service.
    void SetServer(std::string url) { server_ = std::move(url); }
    const std::string& Server() const { return server_; }
    void SetTitleId(std::string id) { titleId_ = std::move(id); }

    void LoginWithDeviceId(const std::string& deviceId, bool createAccount,
                           std::function<void()> ok, Fail fail);
    void GetAccountInfo(std::function<void(const Info&)> ok, Fail fail);
    void UpdateDisplayName(const std::string& name, std::function<void(const std::string&)> ok,
                           Fail fail);
    void UnlinkDeviceId(const std::string& deviceId, std::function<void()> ok, Fail fail);
    void UpdatePlayerStatistics(const std::vector<std::pair<std::string, int>>& stats,
                                std::function<void()> ok, Fail fail);
    // Forgets the session token, here and in the data folder.
    void ForgetAllCredentials();
    bool HasToken() const { return !Token().empty(); }
    // An error report of UpdateDisplayName that says another player has the name.
    static bool IsNameTaken(const std::string& errorReport);

private:
    std::string Token() const;
    std::string TokenPath() const;
    void Call(const std::string& method, const std::string& path, const std::string& body,
              std::function<void(const std::string& answer)> ok, Fail fail);
    std::string server_, titleId_;
    mutable std::string token_;
    mutable bool tokenRead_ = false;
};

}  // namespace kemudi::platform
