#include "engine/ui/EventTrigger.h"

namespace kemudi {

void EventTrigger::Fire(EventTriggerType type, PointerEventData& d) {
    // A listener may add listeners; those run from the next event on.
    const std::size_t n = triggers.size();
    for (std::size_t i = 0; i < n && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        const Callback cb = triggers[i].callback;
        if (cb) cb(d);
    }
}

void EventTrigger::OnSelect() {
    PointerEventData d;
    Fire(EventTriggerType::Select, d);
}

void EventTrigger::OnDeselect() {
    PointerEventData d;
    Fire(EventTriggerType::Deselect, d);
}

}  // namespace kemudi
