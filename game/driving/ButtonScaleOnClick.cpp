/*
 * Swaps the object's local scale on pointer down and up, through listeners that Start registers on
 * its event trigger, adding a trigger if there is none.
 */
#include "game/driving/ButtonScaleOnClick.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"

namespace kemudi {

void ButtonScaleOnClick::Start() {
    transform().SetLocalScale(from);
    auto* trigger = GetComponent<EventTrigger>();
    if (!trigger) trigger = &gameObject().AddComponent<EventTrigger>();
    // The listeners hold a Ref and test it, since the trigger can call them after this component
    // is gone.
    Ref<ButtonScaleOnClick> self(this);
    trigger->AddListener(EventTriggerType::PointerDown, [self](PointerEventData&) {
        if (self) self->transform().SetLocalScale(self->to);
    });
    trigger->AddListener(EventTriggerType::PointerUp, [self](PointerEventData&) {
        if (self) self->transform().SetLocalScale(self->from);
    });
}

}  // namespace kemudi
