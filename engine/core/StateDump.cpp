#include "engine/core/StateDump.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"

namespace kemudi {

namespace {
using json = nlohmann::json;

// Built on first use, so a section can be added at any point of start-up. The map keeps sections
// sorted by name.
std::map<std::string, std::function<std::string()>>& Sections() {
    static std::map<std::string, std::function<std::string()>> s;
    return s;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there starts none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    std::size_t n;
    // lo and hi bound the second byte only; some lead bytes narrow them below.
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only spell values that fit in one byte.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // After 0xE0, a second byte under 0xA0 would spell a value that fits in two bytes.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        // Anything higher would pass U+10FFFF, the last code point.
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the string has no such
    // bytes.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

// JSON holds text only: a byte that is not part of well-formed UTF-8 is written as \xNN.
std::string Text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = Utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            static const char* hex = "0123456789abcdef";
            // Steps over just one bad byte, so the next one gets a fresh try as the start of a
            // sequence.
            const auto c = static_cast<unsigned char>(s[i++]);
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Zero keeps the field a number, where the JSON library would write null.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
json Arr(const Vec3& v) { return json::array({Finite(v.x), Finite(v.y), Finite(v.z)}); }

// Fills an object owned by the caller, which must outlive the writer. A name written twice keeps
// the later value.
class JsonWriter final : public StateWriter {
public:
    explicit JsonWriter(json& j) : j_(j) {}
    void Field(std::string_view n, bool v) override { j_[Text(n)] = v; }
    void Field(std::string_view n, int v) override { j_[Text(n)] = v; }
    void Field(std::string_view n, float v) override { j_[Text(n)] = Finite(v); }
    void Field(std::string_view n, std::string_view v) override { j_[Text(n)] = Text(v); }
    void Field(std::string_view n, const Vec3& v) override { j_[Text(n)] = Arr(v); }

private:
    json& j_;
};
}  // namespace

namespace StateDump {
// An existing section of that name is replaced. The function is kept and called at each dump, so
// what it captures must live until RemoveSection.
void AddSection(std::string name, std::function<std::string()> section) {
    Sections()[std::move(name)] = std::move(section);
}
void RemoveSection(const std::string& name) { Sections().erase(name); }

std::string ToJson() {
    auto& rt = Runtime::Current();
    json root;
    root["frame"] = rt.FrameCount();
    root["time"] = Time::Elapsed();
    root["scene"] = Text(SceneManager::ActiveSceneName());
    json objects = json::array();
    for (GameObject* go : rt.ObjectsInSceneOrder(true)) {
        json o;
        o["path"] = Text(go->Path());
        o["tag"] = Text(go->tag);
        o["layer"] = go->layer;
        o["active"] = go->ActiveInHierarchy();
        o["position"] = Arr(go->transform().Position());
        o["euler"] = Arr(go->transform().EulerAngles());
        json comps = json::object();
        for (auto& c : go->Components()) {
            json fields = json::object();
            JsonWriter w(fields);
            c->Describe(w);
            if (!c->Enabled()) fields["enabled"] = false;
            std::string key = c->TypeName();
            for (int n = 2; comps.contains(key); ++n)
                key = c->TypeName() + " (" + std::to_string(n) + ")";
            comps[key] = std::move(fields);
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    }
    root["objects"] = std::move(objects);
    json prefs = json::object();
    for (auto& [key, value] : rt.Prefs().All()) {
        if (auto* text = std::get_if<std::string>(&value))
            prefs[Text(key)] = Text(*text);
        else
            std::visit([&, &k = key](auto& x) { prefs[Text(k)] = x; }, value);
    }
    root["prefs"] = std::move(prefs);
    json log = json::array();
    for (auto& l : Log::Recent()) {
        json line = {{"level", LogLevelName(l.level)}, {"text", Text(l.text)}};
        if (!l.where.empty()) line["where"] = l.where;
        log.push_back(std::move(line));
    }
    root["log"] = std::move(log);
    for (auto& [name, fn] : Sections()) {
        auto parsed = json::parse(fn(), nullptr, false);
        root[name] = parsed.is_discarded() ? json(nullptr) : parsed;
    }
    // Anything that still is not UTF-8 (a section's own text) is replaced, never thrown.
    return root.dump(1, ' ', false, json::error_handler_t::replace);
}

bool Write(const std::string& path) {
    // The error code is not looked at, since a missing folder shows up as a failed open below.
    std::error_code ec;
    if (auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
        std::filesystem::create_directories(dir, ec);
    std::ofstream f(path);
    if (!f) {
        Log::Error("cannot write state dump " + path);
        return false;
    }
    f << ToJson() << '\n';
    return static_cast<bool>(f);
}
}  // namespace StateDump

}  // namespace kemudi
