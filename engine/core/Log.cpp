#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>

namespace kemudi {
namespace {
struct LogState {
    std::vector<LogCapture*> captures;
    std::deque<LogLine> recent;
    bool console = true;
    std::shared_ptr<spdlog::logger> logger;
    LogState() {
        // spdlog registers the logger by name and throws if the name is taken, so this must run
        // only once; the static in State sees to that.
        logger = spdlog::stderr_color_mt("kemudi");
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
};
LogState& State() {
    // Built on first call, so logging works even from the constructors of other static objects.
    static LogState state;
    return state;
}
constexpr size_t kRecentMax = 200;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        default: return "error";
    }
}

namespace Log {
void Write(LogLevel level, std::string_view text, std::string_view where) {
    auto& s = State();
    if (s.console) {
        switch (level) {
            case LogLevel::Debug: s.logger->debug("{}", text); break;
            case LogLevel::Info: s.logger->info("{}", text); break;
            case LogLevel::Warning:
                where.empty() ? s.logger->warn("{}", text) : s.logger->warn("{} ({})", text, where);
                break;
            case LogLevel::Error:
                where.empty() ? s.logger->error("{}", text)
                              : s.logger->error("{} ({})", text, where);
                break;
        }
    }
    for (auto* c : s.captures) c->lines_.push_back({level, std::string(text), std::string(where)});
    s.recent.push_back({level, std::string(text), std::string(where)});
    if (s.recent.size() > kRecentMax) s.recent.pop_front();
}
std::string Where(const SourcePlace& where) {
    // The build names sources relative to its own folder ("../game/...") when it sits in
    // the tree, and by absolute path when it does not.
    std::string_view file = where.file ? where.file : "";
#ifdef KEMUDI_SOURCE_ROOT
    constexpr std::string_view root = KEMUDI_SOURCE_ROOT "/";
    if (file.starts_with(root)) file.remove_prefix(root.size());
#endif
    while (file.starts_with("../") || file.starts_with("./"))
        file.remove_prefix(file.find('/') + 1);
    return std::string(file) + ":" + std::to_string(where.line);
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text, SourcePlace where) {
    Write(LogLevel::Warning, text, Where(where));
}
void Error(std::string_view text, SourcePlace where) {
    Write(LogLevel::Error, text, Where(where));
}
std::vector<LogLine> Recent() { return {State().recent.begin(), State().recent.end()}; }
void ClearRecent() { State().recent.clear(); }
void SetConsole(bool on) { State().console = on; }
}  // namespace Log

// The list holds plain pointers, so a capture must stay at its address while it lives; the
// destructor takes it out before Write could reach a dead one.
LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& c = State().captures;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
// Matches part of a line and is case-sensitive; an empty text matches as soon as one line was
// captured.
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}
// Counts this exact level; asking for warnings does not include errors.
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace kemudi
