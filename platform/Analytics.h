#pragma once
// Analytics events: one JSON object a line in the data folder ("analytics.jsonl"), with the
// time and this run's session, and also posted to the game's server when one is set.
#include <string>
#include <string_view>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

class Analytics : public Service {
public:
    static Analytics& Get() { return Runtime::Current().Get<Analytics>(); }

    void SetCollectionEnabled(bool on) { enabled_ = on; }
    bool CollectionEnabled() const { return enabled_; }
    // Events are posted to `url` too (empty: kept on this machine only).
    void SetUploadUrl(std::string url) { uploadUrl_ = std::move(url); }
    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);

    const std::string& Session() const { return session_; }
    std::string FilePath() const;
    int EventsLogged() const { return logged_; }

    // A file past this size is moved to "analytics.jsonl.1" (the one before is dropped).
    static constexpr long kMaxFileBytes = 4 << 20;

private:
    void Write(std::string line);
    bool enabled_ = false;  // the game enables collection once its services are ready
    std::string uploadUrl_;
    std::string session_ = NewSession();
    int logged_ = 0;
    static std::string NewSession();
};

}  // namespace kemudi::platform
