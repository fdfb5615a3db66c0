#pragma once
// Listeners for pointer events on one object: down, up, click, enter, exit, begin
// drag, drag, end drag, drop, scroll, select, deselect. It takes every pointer event,
// so a press on it is its own (a parent button does not get the click).
#include <functional>
#include <vector>

#include "engine/ui/UiBehaviour.h"

namespace kemudi {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
};

class EventTrigger : public UiBehaviour {
public:
    using Callback = std::function<void(PointerEventData&)>;
    struct Entry {
        EventTriggerType eventID;
        Callback callback;
    };
    std::vector<Entry> triggers;

    void AddListener(EventTriggerType type, Callback fn) {
        triggers.push_back({type, std::move(fn)});
    }

    unsigned HandledEvents() const override { return kUiAllEvents & ~kUiUpdateSelected; }
    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override {
        Fire(EventTriggerType::InitializePotentialDrag, d);
    }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }
    void OnScroll(PointerEventData& d) override { Fire(EventTriggerType::Scroll, d); }
    void OnSelect() override;
    void OnDeselect() override;

private:
    void Fire(EventTriggerType type, PointerEventData& d);
};

}  // namespace kemudi
