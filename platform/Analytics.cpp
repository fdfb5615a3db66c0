/*
 * Records game events as JSON lines in a local file and, when an upload address is set, posts the
 * same line to it. Both LogEvent forms build an object with time, session and event name and pass
 * the text to Write, which rotates the file, appends and then uploads. Nothing is recorded until
 * collection is enabled.
 */
#include "platform/Analytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "platform/DeviceIdentity.h"
#include "platform/WebClient.h"

namespace kemudi::platform {

namespace {
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Whole seconds and milliseconds come from one clock reading, so they belong together; two
    // readings could straddle a second.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[80];
    // tm_year counts from 1900 and tm_mon from 0, so 130 and 0 print as 2030-01.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}
}  // namespace

std::string Analytics::NewSession() { return RandomHex(8); }

std::string Analytics::FilePath() const { return Application::DataPath() + "/analytics.jsonl"; }

void Analytics::LogEvent(std::string_view name) {
    if (!enabled_) return;
    nlohmann::json j{{"time", UtcNow()}, {"session", session_}, {"event", std::string(name)}};
    // Compact output escapes line breaks inside strings, which keeps one event to one line.
    // Invalid UTF-8 is replaced, since dump would otherwise throw.
    Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter,
                         std::string_view value) {
    if (!enabled_) return;
    nlohmann::json j{{"time", UtcNow()},
                     {"session", session_},
                     {"event", std::string(name)},
                     {"params", {{std::string(parameter), std::string(value)}}}};
    Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Analytics::Write(std::string line) {
    ++logged_;
    namespace fs = std::filesystem;
    const std::string path = FilePath();
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // A missing file sets ec, so the first event skips the move. The size is checked before
    // appending, so the file can pass 4194304 bytes by its last line and is moved at the next
    // event.
    if (const auto size = fs::file_size(path, ec);
        !ec && size > static_cast<std::uintmax_t>(kMaxFileBytes))
        fs::rename(path, path + ".1", ec);
    std::ofstream f(path, std::ios::app);
    if (!(f << line << '\n'))
        Log::Warning("analytics event not kept: " + path + " cannot be written");
    if (uploadUrl_.empty()) return;
    WebRequest r;
    r.method = "POST";
    r.url = uploadUrl_;
    // The line is moved away here, so this has to stay after the write to the file.
    r.body = std::move(line);
    r.headers = {"Content-Type: application/json"};
    r.maxBytes = 4096;
    WebClient::Get().Send(std::move(r), {});  // best effort: the local line is what is kept
}

}  // namespace kemudi::platform
