#pragma once
// Whether the outside services can run on this machine: asked once at start-up, answered
// on a later frame. The local services always can, unless switched off (tests, a setting).
#include <functional>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

enum class DependencyStatus { Available, Unavailable };

class ServicesStatus : public Service {
public:
    static ServicesStatus& Get() { return Runtime::Current().Get<ServicesStatus>(); }
    void SetAvailable(bool on) { available_ = on; }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
        pending_.push_back(std::move(done));
    }
    void InputPoll() override {
        auto now = std::move(pending_);
        pending_.clear();
        for (auto& f : now)
            if (f) f(available_ ? DependencyStatus::Available : DependencyStatus::Unavailable);
    }

private:
    bool available_ = true;
    std::vector<std::function<void(DependencyStatus)>> pending_;
};

}  // namespace kemudi::platform
