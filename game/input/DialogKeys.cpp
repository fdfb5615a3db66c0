#include "game/input/DialogKeys.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace kemudi {

bool DialogKeys::Taken() {
    return EventSystem::Current().WantsTextInput() || (dialogOpen && dialogOpen());
}

bool DialogKeys::Held(const char* key) {
    const bool down = Input::GetKey(key);
    const auto it = std::find(stale_.begin(), stale_.end(), key);
    if (Taken()) {
        if (down && it == stale_.end()) stale_.emplace_back(key);
        return false;
    }
    if (it == stale_.end()) return down;
    if (!down) stale_.erase(it);
    return false;
}

bool DialogKeys::Pressed(const char* key) { return Input::GetKeyDown(key) && !Taken(); }

}  // namespace kemudi
