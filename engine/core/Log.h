#pragma once
// The engine's one log: information, warning and error lines. Everything that fails
// without a dialog reports here; tests capture the lines and assert on them.
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LogLevel.h"

namespace kemudi {

#ifdef __cpp_lib_source_location
using SourceLocation = std::source_location;
#else
// Clang before 15 lacks the builtin libstdc++'s std::source_location is made of (the fuzz
// build); the older builtins give the same caller's file and line.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE()) noexcept {
        return {file, line};
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    const char* file_;
    unsigned line_;
};
#endif

const char* LogLevelName(LogLevel level);  // "debug", "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
    std::string where;  // "game/shell/MenuManager.cpp:42" for warnings and errors
};

namespace Log {
void Info(std::string_view text);
// Warnings and errors say where they were written.
void Warning(std::string_view text, SourceLocation where = SourceLocation::current());
void Error(std::string_view text, SourceLocation where = SourceLocation::current());
void Write(LogLevel level, std::string_view text, std::string_view where = {});
// "path:line" of a place in the source, the path from the source tree's root.
std::string Where(const SourceLocation& where);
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
