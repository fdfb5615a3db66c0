/*
 * Collects push messages from a folder of JSON files and from a server, and hands both to one
 * handler. After Start, InputPoll scans the folder and asks the server, each at its own interval.
 * Both routes meet in Deliver, which parses the text and calls the handler. The id of the last
 * server message is kept in the preferences, so a later run continues from there.
 */
#include "platform/PushMessages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "platform/DeviceIdentity.h"
#include "platform/WebClient.h"

namespace kemudi::platform {

namespace fs = std::filesystem;

std::optional<PushData> ParsePushData(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    PushData data;
    // Values that are not strings are left out: {"a":"1","b":2} gives just a. An empty object is
    // still a valid message with no data.
    for (auto& [k, v] : j.items())
        if (v.is_string()) data[k] = v.get<std::string>();
    return data;
}

std::string PushMessages::Inbox() const {
    return inbox_.empty() ? Application::DataPath() + "/inbox" : inbox_;
}

void PushMessages::Start() {
    if (started_) return;
    started_ = true;
    // Both times are set to now, so the first poll after Start scans the folder and, if an address
    // is set, asks the server without waiting.
    nextScan_ = nextServer_ = Time::UnscaledElapsed();
    if (onToken) onToken(DeviceIdentifier());
}

void PushMessages::InputPoll() {
    if (!started_) return;
    const double now = Time::UnscaledElapsed();
    if (now >= nextScan_) {
        // Counted from now and not from the missed time, so a long pause leads to one scan and not
        // a burst.
        nextScan_ = now + kScanSeconds;
        ScanInbox();
    }
    // While a request is open no second one starts; it would ask from the same last id and could
    // bring the same messages twice.
    if (!serverUrl_.empty() && !asking_ && now >= nextServer_) {
        nextServer_ = now + kServerSeconds;
        AskServer();
    }
}

void PushMessages::Deliver(const std::string& json, const std::string& from) {
    auto data = ParsePushData(json);
    if (!data) {
        Log::Warning("push message from " + from + " is not a JSON object; ignored");
        return;
    }
    if (onMessage_) onMessage_(*data);
}

void PushMessages::ScanInbox() {
    std::error_code ec;
    const fs::path dir = Inbox();
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    // Names are compared as text, so "10.json" comes before "2.json"; senders need names of equal
    // width to keep an order. Files beyond the limit stay for a later scan.
    std::sort(files.begin(), files.end());  // in the order they were named
    if (files.size() > static_cast<std::size_t>(kMaxPerScan)) files.resize(kMaxPerScan);
    for (const auto& file : files) {
        const auto size = fs::file_size(file, ec);
        std::string text;
        // The size is checked before reading, so a huge file is not loaded. Text stays empty for a
        // file that is too large or cannot be measured, and the warning below covers it.
        if (!ec && size <= kMaxMessageBytes) {
            std::ifstream f(file, std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            text = s.str();
        }
        // The text is already in memory, so removing the file before delivery means the handler
        // cannot meet it again on the next scan.
        fs::remove(file, ec);  // a message is delivered once, whatever it holds
        if (ec) {
            Log::Warning("push inbox: cannot remove " + file.string() +
                         "; the inbox is no longer read");
            // A file that cannot be removed would be delivered again at each scan, so polling
            // stops before this message is handed over.
            started_ = false;
            return;
        }
        if (text.empty())
            Log::Warning("push message " + file.filename().string() +
                         " is empty or too large; ignored");
        else
            Deliver(text, file.filename().string());
    }
}

void PushMessages::AskServer() {
    asking_ = true;
    WebRequest r;
    r.url = serverUrl_ + "?after=" + std::to_string(Prefs::GetInt("LastPushMessage", 0));
    r.maxBytes = 64 * 1024;
    WebClient::Get().Send(std::move(r), [this](const WebResponse& a) {
        // Cleared ahead of the early returns, or a failed request would block later ones.
        asking_ = false;
        if (!a.Ok()) return;  // asked again later
        const auto list = nlohmann::json::parse(a.body, nullptr, false);
        if (!list.is_array()) return;
        int last = Prefs::GetInt("LastPushMessage", 0);
        for (const auto& m : list) {
            // The contains tests must come first: reading a missing key from a constant JSON
            // object is undefined.
            if (!m.is_object() || !m.contains("id") || !m["id"].is_number_integer() ||
                !m.contains("data"))
                continue;
            const int id = m["id"].get<int>();
            // Ids have to arrive in rising order. With 5 stored, a list of 6, 8, 7 delivers 6 and
            // 8, skips 7 and stores 8.
            if (id <= last) continue;
            last = id;
            // The data is turned back into text so that it takes the same path as a file. If it is
            // not an object, Deliver drops it, but its id still counts as seen.
            Deliver(m["data"].dump(), "the server");
        }
        Prefs::SetInt("LastPushMessage", last);
    });
}

}  // namespace kemudi::platform
