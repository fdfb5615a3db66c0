#pragma once
// Push messages: maps of text keys to text values, from JSON files dropped into an inbox
// folder (each file one message, removed once delivered) and from the game's server.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

using PushData = std::map<std::string, std::string>;

class PushMessages : public Service {
public:
    static PushMessages& Get() { return Runtime::Current().Get<PushMessages>(); }

    // Default: the data folder's "inbox". Looked at every `kScanSeconds` of real time.
    void SetInbox(std::string folder) { inbox_ = std::move(folder); }
    std::string Inbox() const;
    // Messages of the server at this address ("GET url?after=ID" answers a JSON list of
    // {"id", "data"}); empty: none. Asked every `kServerSeconds`.
    void SetServerUrl(std::string url) { serverUrl_ = std::move(url); }
    void Subscribe(std::function<void(const PushData&)> onMessage) {
        onMessage_ = std::move(onMessage);
    }
    // A token that names this installation to the messaging service (unused by the game).
    std::function<void(const std::string&)> onToken;
    void Start();
    bool Started() const { return started_; }

    static constexpr double kScanSeconds = 2.0, kServerSeconds = 60.0;
    static constexpr std::size_t kMaxMessageBytes = 16 * 1024;
    static constexpr int kMaxPerScan = 8;

    void InputPoll() override;

private:
    void ScanInbox();
    void AskServer();
    void Deliver(const std::string& json, const std::string& from);
    bool started_ = false;
    std::string inbox_, serverUrl_;
    std::function<void(const PushData&)> onMessage_;
    double nextScan_ = 0, nextServer_ = 0;
    bool asking_ = false;
};

// A message's data from its JSON text: an object whose text values are kept (others are
// dropped); nothing when the text is no such object.
std::optional<PushData> ParsePushData(const std::string& json);

}  // namespace kemudi::platform
