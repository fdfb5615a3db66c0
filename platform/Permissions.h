#pragma once
// Runtime permissions (posting notifications): asked once through a dialog the game
// provides, the answer kept. "Denied" asks again on a later run; "never" does not.
#include <functional>
#include <string>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

class Permissions : public Service {
public:
    enum class Answer { Granted, Denied, DeniedAndDontAskAgain };
    using Prompt =
        std::function<void(const std::string& permission, std::function<void(Answer)> answer)>;

    static Permissions& Get() { return Runtime::Current().Get<Permissions>(); }

    bool HasPermission(const std::string& permission) const;
    // Asks the player through the prompt (none set: denied). A permission refused for
    // good answers DeniedAndDontAskAgain at once.
    void Request(const std::string& permission, std::function<void(Answer)> answered);
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }
    // Changes a kept answer (the settings' notification switch).
    void Set(const std::string& permission, bool granted);

private:
    Prompt prompt_;
};

}  // namespace kemudi::platform
