/*
 * Keeps configuration values in two maps: a fetch fills fetched_, and an activation copies it to
 * active_, the one GetString reads. File results and activations wait in later_ until InputPoll
 * runs them in the order they were queued, while web answers come through WebClient's callback. A
 * file fetch and an activation asked for in the same frame therefore take effect together, in that
 * order.
 */
#include "platform/RemoteConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "platform/WebClient.h"

namespace kemudi::platform {

void RemoteConfig::FetchAsync(std::function<void(bool)> done) {
    status_ = FetchStatus::Pending;
    const bool web = source_.rfind("http://", 0) == 0 || source_.rfind("https://", 0) == 0;
    if (web) {
        WebRequest r;
        r.url = source_;
        r.maxBytes = kMaxBytes;
        WebClient::Get().Send(std::move(r), [this, done = std::move(done)](const WebResponse& a) {
            Fetched(
                a.body,
                a.Ok() ? "" : (a.error.empty() ? "status " + std::to_string(a.status) : a.error));
            if (done) done(true);
        });
        return;
    }
    std::string text, error;
    if (source_.empty()) {
        error = "no source set";
    } else if (std::ifstream f(source_, std::ios::binary); !f) {
        error = "cannot read " + source_;
    } else {
        std::ostringstream s;
        s << f.rdbuf();
        text = s.str();
        if (text.size() > kMaxBytes) error = "larger than " + std::to_string(kMaxBytes) + " bytes";
    }
    // The file is already read here, but its result waits, so status_ stays Pending until
    // InputPoll, as it does for a web answer.
    later_.push_back(
        [this, text = std::move(text), error = std::move(error), done = std::move(done)] {
            Fetched(text, error);
            // A failed fetch passes true as well; LastFetchStatus tells the outcome.
            if (done) done(true);
        });
}

void RemoteConfig::Fetched(const std::string& text, const std::string& error) {
    if (error.empty()) {
        // With exceptions off, bad JSON gives a discarded value, which is no object: the fetch
        // ends as Failure and the earlier fetched_ stays.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object()) {
            fetched_.clear();
            for (auto& [k, v] : j.items()) {
                // Text is stored without its quotes, while dump turns 3 into "3" and true into
                // "true". Nulls, lists and nested objects are dropped.
                if (v.is_string())
                    fetched_[k] = v.get<std::string>();
                else if (v.is_number() || v.is_boolean())
                    fetched_[k] = v.dump();
            }
            status_ = FetchStatus::Success;
            return;
        }
    }
    status_ = FetchStatus::Failure;
    Log::Warning("remote config: fetch from '" + source_ +
                 "' failed: " + (error.empty() ? std::string("not a JSON object") : error));
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    later_.push_back([this, done = std::move(done)] {
        const bool changed = active_ != fetched_;
        active_ = fetched_;
        if (done) done(changed);
    });
}

std::string RemoteConfig::GetString(std::string_view key) const {
    auto it = active_.find(key);
    return it == active_.end() ? std::string() : it->second;
}

void RemoteConfig::InputPoll() {
    // Taken out first, so a callback that queues more work adds it for the next poll instead of
    // growing the list being walked.
    auto now = std::move(later_);
    later_.clear();
    for (auto& f : now) f();
}

}  // namespace kemudi::platform
