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
    std::string where;  // "game/shell/MenuManager.cpp:42" for warnings and errors
};

// The place a line was written: the caller's file, line and function, taken from the
// compiler's builtins as a defaulted argument (every compiler we build with has them).
struct SourcePlace {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";
    static constexpr SourcePlace Here(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE(),
                                      const char* function = __builtin_FUNCTION()) noexcept {
        return {file, line, function};
    }
};

namespace Log {
void Info(std::string_view text);
// Warnings and errors say where they were written.
void Warning(std::string_view text, SourcePlace where = SourcePlace::Here());
void Error(std::string_view text, SourcePlace where = SourcePlace::Here());
void Write(LogLevel level, std::string_view text, std::string_view where = {});
// "path:line" of a place in the source, the path from the source tree's root.
std::string Where(const SourcePlace& where);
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
    friend void Log::Write(LogLevel, std::string_view, std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace kemudi
