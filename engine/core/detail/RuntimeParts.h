#pragma once
// Internal to the runtime's own files (Runtime.cpp, RuntimeRoutines.cpp,
// RuntimeScenes.cpp): the routine and timer entries and the hierarchy walk they share.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi {

struct Runtime::RoutineEntry {
    RoutineHandle id = 0;
    Component* owner = nullptr;
    std::weak_ptr<const char> ownerToken;
    Routine::Handle handle{};
    bool stopped = false;
    bool running = false;
};

struct Runtime::TimerEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;  // null for a delayed destruction
    Object* target = nullptr;
    std::weak_ptr<const char> token;
    double fireAt = 0;
    float repeat = 0;
    std::function<void()> fn;
    bool cancelled = false;
};

namespace runtime_detail {
// Depth-first list of an object and its descendants.
void Subtree(GameObject& go, std::vector<GameObject*>& out);
}  // namespace runtime_detail

}  // namespace kemudi
