#pragma once
// The engine's one log: information, warning and error lines. Everything that fails
// without a dialog reports here; tests capture the lines and assert on them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LogLevel.h"

namespace kemudi {

const char* LogLevelName(LogLevel level);  // "debug", "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// The most recent lines (bounded), for state dumps.
std::vector<LogLine> Recent();
void ClearRecent();
// Silences the console (tests, benchmarks); captures still see every line.
void SetConsole(bool on);
}  // namespace Log

// Collects every line written while it lives (captures nest).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace kemudi
