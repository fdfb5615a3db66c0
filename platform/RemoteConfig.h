#pragma once
// Remote configuration: a JSON object of values, fetched from a web address or read from a
// file, activated on request and read as strings. Every fetch asks the source anew.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

class RemoteConfig : public Service {
public:
    enum class FetchStatus { NoFetchYet, Pending, Success, Failure };

    static RemoteConfig& Get() { return Runtime::Current().Get<RemoteConfig>(); }

    // An http(s) address or a file path; empty: every fetch fails.
    void SetSource(std::string source) { source_ = std::move(source); }
    const std::string& Source() const { return source_; }
    // `done(complete)` runs on the main thread at the start of a later frame.
    void FetchAsync(std::function<void(bool complete)> done);
    FetchStatus LastFetchStatus() const { return status_; }
    // Makes the fetched values the active ones; `done(changed)` runs on a later frame.
    void ActivateAsync(std::function<void(bool changed)> done);
    // An active value as text (numbers and booleans as written); empty when missing.
    std::string GetString(std::string_view key) const;

    static constexpr std::size_t kMaxBytes = 64 * 1024;

    void InputPoll() override;

private:
    void Fetched(const std::string& text, const std::string& error);
    std::string source_;
    FetchStatus status_ = FetchStatus::NoFetchYet;
    std::map<std::string, std::string, std::less<>> fetched_, active_;
    std::vector<std::function<void()>> later_;  // answers for the next frame
};

}  // namespace kemudi::platform
