#include "engine/core/Script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace kemudi {

namespace {
// std::stod stops at the first character it can't use, so comparing the count with the length is
// what rejects "1.5s". It also reads "inf" and "nan", which the finite check turns away. Text with
// no number, or one out of range, throws and comes back as false.
bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
}  // namespace

std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, std::string& error) {
    std::vector<ScriptEvent> out;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A text event types the rest of its line, '#' included.
        std::string typed;
        {
            std::istringstream head(line);
            std::string t, verb, name;
            if (head >> t >> verb >> name && verb == "text") {
                std::getline(head, typed);
                if (!typed.empty() && (typed[0] == ' ' || typed[0] == '\t')) typed.erase(0, 1);
                line = t + " text " + name;
            }
        }
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty()) continue;
        ScriptEvent e;
        e.line = lineNo;
        if (!ParseNumber(f[0], e.time) || e.time < 0)
            return fail("expected a time in seconds, got '" + f[0] + "'");
        if (f.size() < 2) return fail("missing event");
        const std::string& verb = f[1];
        auto need = [&](size_t n) { return f.size() == n; };
        auto number = [&](size_t i, float& out) {
            double d;
            if (i >= f.size() || !ParseNumber(f[i], d)) return false;
            out = static_cast<float>(d);
            return true;
        };
        if (verb == "key") {
            if (!need(4) || (f[2] != "down" && f[2] != "up"))
                return fail("expected: key down|up NAME");
            e.kind = f[2] == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
            e.name = f[3];
        } else if (verb == "click") {
            if (f.size() < 3) return fail("expected: click NAME");
            e.kind = ScriptEvent::Kind::Click;
            e.name = f[2];  // a name may hold spaces ("Livery (3)"): the rest of the line
            for (size_t i = 3; i < f.size(); ++i) e.name += " " + f[i];
        } else if (verb == "teleport") {
            if (f.size() < 3) return fail("expected: teleport PLACE");
            e.kind = ScriptEvent::Kind::Teleport;
            e.name = f[2];  // a place's name may hold spaces: the rest of the line
            for (size_t i = 3; i < f.size(); ++i) e.name += " " + f[i];
        } else if (verb == "text") {
            if (!need(3)) return fail("expected: text NAME VALUE");
            e.kind = ScriptEvent::Kind::Text;
            e.name = f[2];
            e.text = std::move(typed);
        } else if (verb == "touch") {
            float id;
            if (f.size() < 4 || !number(2, id))
                return fail("expected: touch ID down|move X Y, or touch ID up");
            e.pointer = static_cast<int>(id);
            if (f[3] == "up" && need(4)) {
                e.kind = ScriptEvent::Kind::TouchUp;
            } else if ((f[3] == "down" || f[3] == "move") && need(6) && number(4, e.x) &&
                       number(5, e.y)) {
                e.kind =
                    f[3] == "down" ? ScriptEvent::Kind::TouchDown : ScriptEvent::Kind::TouchMove;
            } else {
                return fail("expected: touch ID down|move X Y, or touch ID up");
            }
        } else if (verb == "axis") {
            if (!need(4) || !number(3, e.value)) return fail("expected: axis NAME VALUE");
            e.kind = ScriptEvent::Kind::Axis;
            e.name = f[2];
        } else if (verb == "screenshot" || verb == "dump") {
            if (!need(3)) return fail("expected: " + verb + " FILE");
            e.kind = verb == "dump" ? ScriptEvent::Kind::Dump : ScriptEvent::Kind::Screenshot;
            e.name = f[2];
        } else if (verb == "quit") {
            if (!need(2)) return fail("expected: quit");
            e.kind = ScriptEvent::Kind::Quit;
        } else {
            return fail("unknown event '" + verb + "'");
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The stable sort keeps file order for equal times. InputPoll needs the sorted order to stop at
// the first event not yet due, and LastEventTime needs it to read the last element.
void ScriptPlayer::Load(std::vector<ScriptEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    events_ = std::move(events);
    next_ = 0;
}

void ScriptPlayer::InputPoll() {
    auto& in = Input::State();
    while (next_ < events_.size() &&
           events_[next_].time <= Runtime::Current().clock.elapsed + 1e-4) {
        const ScriptEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptEvent::Kind::KeyDown: in.KeyDown(e.name); break;
            case ScriptEvent::Kind::KeyUp: in.KeyUp(e.name); break;
            case ScriptEvent::Kind::TouchDown:
                in.TouchDown(e.pointer, {e.x, e.y});
                if (e.pointer == 0) {  // the mouse follows the first finger
                    in.MouseMove({e.x, e.y});
                    in.MouseButton(0, true);
                }
                break;
            case ScriptEvent::Kind::TouchMove:
                in.TouchMove(e.pointer, {e.x, e.y});
                if (e.pointer == 0) in.MouseMove({e.x, e.y});
                break;
            case ScriptEvent::Kind::TouchUp:
                in.TouchUp(e.pointer);
                if (e.pointer == 0) in.MouseButton(0, false);
                break;
            case ScriptEvent::Kind::Axis: in.SetAxis(e.name, e.value); break;
            case ScriptEvent::Kind::Click:
                // The UI says itself when nothing takes the click.
                if (!onClick)
                    Log::Warning("script line " + std::to_string(e.line) + ": no UI to click " +
                                 e.name);
                else
                    onClick(e.name);
                break;
            case ScriptEvent::Kind::Text:
                if (!onText)
                    Log::Warning("script line " + std::to_string(e.line) + ": no UI to type into " +
                                 e.name);
                else
                    onText(e.name, e.text);
                break;
            case ScriptEvent::Kind::Teleport:
                if (!onTeleport || !onTeleport(e.name))
                    Log::Warning("script line " + std::to_string(e.line) + ": no place " +
                                 e.name + " to teleport to");
                break;
            case ScriptEvent::Kind::Screenshot:
                if (onScreenshot)
                    onScreenshot(e.name);
                else
                    Log::Warning("script line " + std::to_string(e.line) +
                                 ": no renderer for a screenshot");
                break;
            case ScriptEvent::Kind::Dump:
                if (onDump) onDump(e.name);
                break;
            case ScriptEvent::Kind::Quit: Application::Quit(); break;
        }
    }
}

void ScriptPlayer::ReportUnreadAxes() const {
    // Events from next_ onward have not run and are left out. An axis set on two lines is reported
    // once for each.
    for (std::size_t i = 0; i < next_; ++i) {
        const ScriptEvent& e = events_[i];
        if (e.kind == ScriptEvent::Kind::Axis && !Input::State().AxisWasRead(e.name))
            Log::Warning("script line " + std::to_string(e.line) +
                         ": no part of the game reads axis '" + e.name + "'");
    }
}

}  // namespace kemudi
