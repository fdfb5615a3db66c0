// The static faces of the current runtime: scenes, templates, time, input.
#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace kemudi {

namespace SceneManager {
// The name is the key: registering it again replaces the earlier builder for later lookups.
void Register(std::string name, SceneBuilder builder) {
    Runtime::Current().sceneBuilders[std::move(name)] = std::move(builder);
}
bool Exists(std::string_view name) {
    return Runtime::Current().sceneBuilders.count(std::string(name)) > 0;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [n, b] : Runtime::Current().sceneBuilders) out.push_back(n);
    // Sorted so that callers get a stable list whatever order the builders are stored in.
    std::sort(out.begin(), out.end());
    return out;
}
std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name, LoadSceneMode mode) {
    return Runtime::Current().QueueLoad(name, mode);
}
// Shares the queue with LoadAsync but passes true as the third argument and drops the returned
// operation; a caller that wants to follow the load needs LoadAsync.
void Load(std::string_view name, LoadSceneMode mode) {
    // Built and activated at the start of the next frame.
    Runtime::Current().QueueLoad(name, mode, true);
}
Scene* ActiveScene() { return Runtime::Current().ActiveScene(); }
std::string ActiveSceneName() {
    // There may be no active scene; the name is then empty instead of a null dereference.
    Scene* s = ActiveScene();
    return s ? s->Name() : std::string();
}
Scene& PersistentScene() { return Runtime::Current().PersistentScene(); }
}  // namespace SceneManager

namespace Templates {
void Register(std::string name, TemplateFactory factory) {
    // Makes the template reachable as a resource as well as by factory. This must come before the
    // next line, which moves name away.
    Resources::Add<TemplateAsset>(name, std::make_shared<TemplateAsset>(TemplateAsset{name}));
    Runtime::Current().templateFactories[std::move(name)] = std::move(factory);
}
bool Exists(std::string_view name) {
    return Runtime::Current().templateFactories.count(std::string(name)) > 0;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [n, f] : Runtime::Current().templateFactories) out.push_back(n);
    // Uses NaturalLess instead of the plain character order of scene names, in which Bus10 would
    // come before Bus2.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return NaturalLess(a, b); });
    return out;
}
const GameObject* Prototype(std::string_view name) { return Runtime::Current().Prototype(name); }
}  // namespace Templates

GameObject* Instantiate(std::string_view name, const Vec3& p, const Quat& r, Transform* parent) {
    return Runtime::Current().InstantiateTemplate(name, p, r, parent);
}
// An asset carries only the name, so both overloads end in the same lookup by name.
GameObject* Instantiate(const TemplateAsset& a, const Vec3& p, const Quat& r, Transform* parent) {
    return Runtime::Current().InstantiateTemplate(a.name, p, r, parent);
}

namespace Time {
float DeltaTime() {
    // Code shared by Update and FixedUpdate can call this in either: inside a fixed step it gets
    // the step length, elsewhere the frame's delta.
    auto& c = Runtime::Current().clock;
    return c.inFixed ? c.fixedDelta : c.delta;
}
float UnscaledDeltaTime() {
    // Inside a fixed step this equals DeltaTime, so the two differ only in per-frame code.
    auto& c = Runtime::Current().clock;
    return c.inFixed ? c.fixedDelta : c.unscaledDelta;
}
float FixedDeltaTime() { return Runtime::Current().clock.fixedDelta; }
float Elapsed() {
    auto& c = Runtime::Current().clock;
    // Picks the clock that matches DeltaTime, so time and delta agree within a fixed step.
    return static_cast<float>(c.inFixed ? c.fixedElapsed : c.elapsed);
}
float UnscaledElapsed() { return static_cast<float>(Runtime::Current().clock.unscaledElapsed); }
float RealTime() { return static_cast<float>(Runtime::Current().clock.real); }
float TimeScale() { return Runtime::Current().clock.timeScale; }
void SetTimeScale(float s) {
    // Zero is accepted. Negative, infinite and NaN values become 1: SetTimeScale(-2) runs at
    // normal speed, not at the previous scale.
    Runtime::Current().clock.timeScale = std::isfinite(s) && s >= 0 ? s : 1.0f;
}
std::int64_t FrameCount() { return Runtime::Current().FrameCount(); }
bool InFixedStep() { return Runtime::Current().clock.inFixed; }
}  // namespace Time

namespace Input {
InputState& State() { return Runtime::Current().Input(); }
}  // namespace Input

}  // namespace kemudi
