#include "platform/AccountBackend.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "platform/DeviceIdentity.h"
#include "platform/WebClient.h"

namespace kemudi::platform {

using json = nlohmann::json;

namespace {
// The report for a failed call: the server's own words when it gave any.
std::string Report(const WebResponse& a) {
    if (!a.error.empty()) return a.error;
    // With exceptions off, a body that is not JSON parses to a discarded value, which fails
    // is_object and falls through to the bare status.
    const auto j = json::parse(a.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string())
        return j["error"].get<std::string>() + " (" + std::to_string(a.status) + ")";
    return "status " + std::to_string(a.status);
}
std::string Text(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                                  : std::string();
}
}  // namespace

std::string AccountBackend::TokenPath() const { return Application::DataPath() + "/account-token"; }

std::string AccountBackend::Token() const {
    // The file is read at most once. The flag is set even when there is no file, so a missing
    // token does not cost a disk access on every request.
    if (!tokenRead_) {
        tokenRead_ = true;
        if (std::ifstream f(TokenPath()); f) std::getline(f, token_);
    }
    return token_;
}

void AccountBackend::Call(const std::string& method, const std::string& path,
                          const std::string& body, std::function<void(const std::string&)> ok,
                          Fail fail) {
    // This failure is reported inside the call, before anything is sent, so callers must be ready
    // for fail to run before their request method returns.
    if (server_.empty()) {
        if (fail) fail("no account server set");
        return;
    }
    WebRequest r;
    r.method = method;
    r.url = server_ + path;
    r.body = body;
    r.headers = {"Content-Type: application/json"};
    if (const std::string t = Token(); !t.empty())
        r.headers.push_back("Authorization: Bearer " + t);
    r.maxBytes = 16 * 1024;
    WebClient::Get().Send(std::move(r),
                          [ok = std::move(ok), fail = std::move(fail)](const WebResponse& a) {
                              if (a.Ok()) {
                                  if (ok) ok(a.body);
                              } else if (fail) {
                                  fail(Report(a));
                              }
                          });
}

bool AccountBackend::IsNameTaken(const std::string& errorReport) {
    constexpr std::string_view conflict = "(409)";  // what Report makes of the server's answer
    return errorReport.size() >= conflict.size() &&
           errorReport.compare(errorReport.size() - conflict.size(), conflict.size(), conflict) ==
               0;
}

void AccountBackend::LoginWithDeviceId(const std::string& deviceId, bool createAccount,
                                       std::function<void()> ok, Fail fail) {
    const json body{
        {"title", titleId_}, {"device", deviceId}, {"token", Token()}, {"create", createAccount}};
    // Here fail is copied, not moved, because both the success handler and Call need it: the
    // request can succeed while saving the token fails.
    Call(
        "POST", "/v1/login", body.dump(),
        [this, ok = std::move(ok), fail](const std::string& answer) {
            const std::string issued = Text(json::parse(answer, nullptr, false), "token");
            // An answer without a token is still a successful login; the token already held stays
            // in use.
            if (!issued.empty()) {
                // Memory is updated before the file, so if the write fails the token still serves
                // this run although fail is called instead of ok.
                token_ = issued;
                tokenRead_ = true;
                if (!WritePrivateFile(TokenPath(), issued + "\n")) {
                    if (fail) fail("the session cannot be kept in " + TokenPath());
                    return;
                }
            }
            if (ok) ok();
        },
        fail);
}

void AccountBackend::GetAccountInfo(std::function<void(const Info&)> ok, Fail fail) {
    Call(
        "GET", "/v1/account", "",
        [ok = std::move(ok)](const std::string& answer) {
            const auto j = json::parse(answer, nullptr, false);
            if (ok) ok(Info{Text(j, "player"), Text(j, "name")});
        },
        std::move(fail));
}

void AccountBackend::UpdateDisplayName(const std::string& name,
                                       std::function<void(const std::string&)> ok, Fail fail) {
    const json body{{"name", name}};
    Call(
        "POST", "/v1/name", body.dump(-1, ' ', false, json::error_handler_t::replace),
        [ok = std::move(ok)](const std::string& answer) {
            if (ok) ok(Text(json::parse(answer, nullptr, false), "name"));
        },
        std::move(fail));
}

void AccountBackend::UnlinkDeviceId(const std::string& deviceId, std::function<void()> ok,
                                    Fail fail) {
    const json body{{"device", deviceId}};
    Call(
        "POST", "/v1/unlink", body.dump(),
        [this, ok = std::move(ok)](const std::string&) {
            // The token goes before ok runs, so HasToken is already false inside the callback.
            ForgetAllCredentials();  // the server revoked the token
            if (ok) ok();
        },
        std::move(fail));
}

void AccountBackend::UpdatePlayerStatistics(const std::vector<std::pair<std::string, int>>& stats,
                                            std::function<void()> ok, Fail fail) {
    // Made an array explicitly so that empty statistics are sent as [] and not null. One entry
    // gives {"stats":[{"name":"wins","value":3}]}.
    json list = json::array();
    for (auto& [name, value] : stats) list.push_back({{"name", name}, {"value", value}});
    Call(
        "POST", "/v1/stats", json{{"stats", list}}.dump(),
        [ok = std::move(ok)](const std::string&) {
            if (ok) ok();
        },
        std::move(fail));
}

void AccountBackend::ForgetAllCredentials() {
    token_.clear();
    // Marking the token as read keeps Token from loading the file again, even if the removal below
    // fails.
    tokenRead_ = true;
    std::error_code ec;
    std::filesystem::remove(TokenPath(), ec);
}

}  // namespace kemudi::platform
