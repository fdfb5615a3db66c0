#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace kemudi {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Runtime::Current().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

std::string Component::TypeName() const {
    static std::unordered_map<std::type_index, std::string> cache;
    const std::type_info& ti = typeid(*this);
    auto it = cache.find(ti);
    if (it != cache.end()) return it->second;
    int status = 0;
    char* dem = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && dem ? dem : ti.name();
    std::free(dem);
    if (const size_t p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
    cache.emplace(ti, name);
    return name;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Runtime::Current().StartRoutine(*this, routine.Release());
}
void Component::StopRoutine(RoutineHandle handle) { Runtime::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { Runtime::Current().StopRoutines(*this); }
std::uint64_t Component::Invoke(std::function<void()> fn, float delay, float repeat) {
    return Runtime::Current().AddTimer(*this, std::move(fn), delay, repeat);
}
void Component::CancelInvoke(std::uint64_t id) { Runtime::Current().CancelTimer(id); }
void Component::CancelInvoke() { Runtime::Current().CancelTimers(*this); }
bool Component::IsInvoking() const { return Runtime::Current().HasTimers(*this); }

}  // namespace kemudi
