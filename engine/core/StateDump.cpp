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

std::map<std::string, std::function<std::string()>>& Sections() {
    static std::map<std::string, std::function<std::string()>> s;
    return s;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
json Arr(const Vec3& v) { return json::array({Finite(v.x), Finite(v.y), Finite(v.z)}); }

class JsonWriter final : public StateWriter {
public:
    explicit JsonWriter(json& j) : j_(j) {}
    void Field(std::string_view n, bool v) override { j_[std::string(n)] = v; }
    void Field(std::string_view n, int v) override { j_[std::string(n)] = v; }
    void Field(std::string_view n, float v) override { j_[std::string(n)] = Finite(v); }
    void Field(std::string_view n, std::string_view v) override { j_[std::string(n)] = std::string(v); }
    void Field(std::string_view n, const Vec3& v) override { j_[std::string(n)] = Arr(v); }

private:
    json& j_;
};
}  // namespace

namespace StateDump {
void AddSection(std::string name, std::function<std::string()> section) {
    Sections()[std::move(name)] = std::move(section);
}
void RemoveSection(const std::string& name) { Sections().erase(name); }

std::string ToJson() {
    auto& rt = Runtime::Current();
    json root;
    root["frame"] = rt.FrameCount();
    root["time"] = Time::Elapsed();
    root["scene"] = SceneManager::ActiveSceneName();
    json objects = json::array();
    for (GameObject* go : rt.ObjectsInSceneOrder(true)) {
        json o;
        o["path"] = go->Path();
        o["tag"] = go->tag;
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
            for (int n = 2; comps.contains(key); ++n) key = c->TypeName() + " (" + std::to_string(n) + ")";
            comps[key] = std::move(fields);
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    }
    root["objects"] = std::move(objects);
    json prefs = json::object();
    for (auto& entry : rt.Prefs().All())
        std::visit([&](auto& x) { prefs[entry.first] = x; }, entry.second);
    root["prefs"] = std::move(prefs);
    json log = json::array();
    for (auto& l : Log::Recent()) log.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
    root["log"] = std::move(log);
    for (auto& [name, fn] : Sections()) {
        auto parsed = json::parse(fn(), nullptr, false);
        root[name] = parsed.is_discarded() ? json(nullptr) : parsed;
    }
    return root.dump(1);
}

bool Write(const std::string& path) {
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
