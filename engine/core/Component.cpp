/*
 * Allocates components from pools and forwards their lifecycle, routine and timer requests to the
 * current Runtime. A component is constructed first and gets its gameObject_ later, in
 * GameObject::Attach, so a constructor must not use the calls that go through the object. Routines
 * and timers are registered with the component as their owner, which lets the calls that stop them
 * all find them again.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace kemudi {

namespace {
// One free list per 16-byte size class up to kMaxPooled; larger components use the heap.
constexpr std::size_t kClass = 16, kMaxPooled = 1024, kChunk = 64 * 1024;
struct FreeNode {
    FreeNode* next;
};
struct Pools {
    // Indexed by size in 16-byte units, 0 to 64, hence the extra element. A free block holds its
    // own list link.
    FreeNode* free[kMaxPooled / kClass + 1] = {};
    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::byte* cursor = nullptr;
    std::size_t left = 0;
};
Pools& ThePools() {
    static Pools pools;
    return pools;
}
}  // namespace

void* Component::operator new(std::size_t size) {
    if (size > kMaxPooled) return ::operator new(size);
    // Rounds up to whole units: 40 bytes gives (40 + 15) / 16 = 3, a 48-byte block. operator
    // delete must compute the same class, or the block would land in a list of another size.
    const std::size_t cls = (size + kClass - 1) / kClass;
    auto& p = ThePools();
    if (FreeNode* n = p.free[cls]) {
        p.free[cls] = n->next;
        return n;
    }
    const std::size_t bytes = cls * kClass;
    // A chunk is 65536 bytes and a block at most 1024, so a fresh chunk can hold any pooled
    // request.
    if (p.left < bytes) {
        p.chunks.emplace_back(new std::byte[kChunk]);
        p.cursor = p.chunks.back().get();
        p.left = kChunk;
    }
    void* out = p.cursor;
    p.cursor += bytes;
    p.left -= bytes;
    return out;
}

// The virtual destructor makes the compiler pass the size of the real type here, even when
// deleting through a Component pointer.
void Component::operator delete(void* ptr, std::size_t size) {
    if (!ptr) return;
    if (size > kMaxPooled) return ::operator delete(ptr);
    auto& p = ThePools();
    auto* n = static_cast<FreeNode*>(ptr);
    const std::size_t cls = (size + kClass - 1) / kClass;
    n->next = p.free[cls];
    p.free[cls] = n;
}

Component::Component() = default;
Component::~Component() = default;

void Component::FixedUpdate() {
    // Reached only when the hook is not overridden. An override that called it would remove its
    // own component from the fixed-step list.
    if (Runtime::Exists()) Runtime::Current().DropHook(*this, Runtime::kFixedHook);
}
void Component::Update() {
    if (Runtime::Exists()) Runtime::Current().DropHook(*this, Runtime::kUpdateHook);
}
void Component::LateUpdate() {
    if (Runtime::Exists()) Runtime::Current().DropHook(*this, Runtime::kLateHook);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Written before the runtime is told, so it sees the new value when it reads the component.
    enabled_ = on;
    Runtime::Current().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    // gameObject_ is still null before Attach; the answer is then false.
    return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

std::string Component::TypeName() const {
    static std::unordered_map<std::type_index, std::string> cache;
    // typeid on *this gives the most derived class, so each concrete type has its own cache entry
    // and is demangled once.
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
// Works by id alone, so it does not check that the timer belongs to this component; the overload
// without an id covers only this component's timers.
void Component::CancelInvoke(std::uint64_t id) { Runtime::Current().CancelTimer(id); }
void Component::CancelInvoke() { Runtime::Current().CancelTimers(*this); }
bool Component::IsInvoking() const { return Runtime::Current().HasTimers(*this); }

}  // namespace kemudi
