#pragma once
// Feeds keys and touches in the runtime's input poll, where a window or a script would,
// so that GetKeyDown and touch deltas read as they do in a real frame.
#include <functional>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace kemudi::test {

class TestInput : public Service {
public:
    // Runs in the next frame's input poll.
    void Next(std::function<void(InputState&)> fn) { pending_.push_back(std::move(fn)); }
    void InputPoll() override {
        auto now = std::move(pending_);
        pending_.clear();
        for (auto& fn : now) fn(Runtime::Current().Input());
    }

private:
    std::vector<std::function<void(InputState&)>> pending_;
};

}  // namespace kemudi::test
