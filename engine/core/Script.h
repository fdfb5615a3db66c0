#pragma once
// Timed input scripts for headless runs and end-to-end tests. One event per line,
// '#' starts a comment, the first field is the game time in seconds:
//   0.0 key down Up | 1.0 click TombolLampu | 2.0 touch 0 down 640 360 | 2.1 touch 0 move 700 360
//   2.5 touch 0 up | 3.0 axis HorizontalJoystick 0.5 | 6.0 screenshot shots/a.png
//   7.0 dump state/a.json | 8.0 quit | 9.0 text RoomNameInput Jalan Raya (the rest of the line)
//   10.0 teleport Terminal Kota (a named place, the rest of the line; the game says which)
// Events run at the start of the first frame whose time has reached theirs, in file order.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi {

struct ScriptEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        Click,
        Text,
        TouchDown,
        TouchMove,
        TouchUp,
        Axis,
        Teleport,
        Screenshot,
        Dump,
        Quit
    };
    double time = 0;
    Kind kind = Kind::Quit;
    std::string name;  // key, object, axis or file
    std::string text;  // what a text event types into its field
    int pointer = 0;
    float x = 0, y = 0, value = 0;
    int line = 0;
};

// Parses a script; on failure returns nothing and sets error to "line N: why".
std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, std::string& error);

class ScriptPlayer : public Service {
public:
    // Events run in time order; those due in the same frame run in file order.
    void Load(std::vector<ScriptEvent> events);
    bool Finished() const { return next_ >= events_.size(); }
    // Game time of the last event (0 for an empty script).
    double LastEventTime() const { return events_.empty() ? 0.0 : events_.back().time; }
    // The outside world a script reaches: UI clicks, typed text, screenshots, state dumps.
    std::function<bool(std::string_view)> onClick;
    std::function<bool(std::string_view, std::string_view)> onText;
    std::function<void(const std::string&)> onScreenshot;
    std::function<void(const std::string&)> onDump;
    // Puts the player somewhere by name; false when there is no such place.
    std::function<bool(std::string_view)> onTeleport;

    void InputPoll() override;
    // Warns, by script line, of every axis the script set that no part of the game read.
    void ReportUnreadAxes() const;

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace kemudi
