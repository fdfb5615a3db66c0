#pragma once
// Base of every UI component, and the pointer event data the event system hands to
// the handlers. A component says which events it takes through HandledEvents(); the
// event system sends an event to the nearest object (the hit one or an ancestor) that
// has an active component taking it, and there to every such component.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class RectTransform;

enum class PointerButton { Left, Right, Middle };

// Pointer ids: touches use their finger id (0, 1, 2, ...); the mouse has its own id and
// also answers for touch 0 while no finger 0 is down.
inline constexpr int kMousePointerId = -1;
inline constexpr int kScriptPointerId = -100;

struct PointerEventData {
    int pointerId = kMousePointerId;
    PointerButton button = PointerButton::Left;
    Vec2 position{0.0f};  // screen pixels, origin bottom-left
    Vec2 delta{0.0f};     // since the last frame
    Vec2 pressPosition{0.0f};
    Vec2 scrollDelta{0.0f};
    Ref<GameObject> hit;              // top-most graphic under the pointer now
    Ref<GameObject> pointerEnter;     // object the pointer is over (hovered)
    Ref<GameObject> pointerPress;     // object that took the press
    Ref<GameObject> rawPointerPress;  // graphic that was hit by the press
    Ref<GameObject> pointerClick;     // object that will take the click
    Ref<GameObject> pointerDrag;      // object that takes drags
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = -1e9f;

    // A handler marks the event as dealt with; later listeners can see it. Cleared
    // before each event is sent.
    bool used = false;
    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

// Which events a UI component takes.
enum UiEventBits : unsigned {
    kUiPointerEnter = 1u << 0,
    kUiPointerExit = 1u << 1,
    kUiPointerDown = 1u << 2,
    kUiPointerUp = 1u << 3,
    kUiPointerClick = 1u << 4,
    kUiInitializePotentialDrag = 1u << 5,
    kUiBeginDrag = 1u << 6,
    kUiDrag = 1u << 7,
    kUiEndDrag = 1u << 8,
    kUiDrop = 1u << 9,
    kUiScroll = 1u << 10,
    kUiSelect = 1u << 11,
    kUiDeselect = 1u << 12,
    kUiUpdateSelected = 1u << 13,
    kUiAllEvents = (1u << 14) - 1,
};

// What a layout pass reads, as words: a frame whose words equal those left by a pass that
// changed nothing is not laid out again.
struct LayoutInputs {
    std::vector<std::uint32_t> words;
    void Clear() { words.clear(); }
    void Word(std::uint32_t v) { words.push_back(v); }
    void Float(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        words.push_back(u);
    }
    void Vec(Vec2 v) {
        Float(v.x);
        Float(v.y);
    }
    void Wide(std::uint64_t v) {
        Word(std::uint32_t(v));
        Word(std::uint32_t(v >> 32));
    }
    void Pointer(const void* p) { Wide(reinterpret_cast<std::uintptr_t>(p)); }
    void Text(std::string_view s) {
        Wide(std::hash<std::string_view>{}(s));
        Word(std::uint32_t(s.size()));
    }
};

class UiBehaviour : public Behaviour {
public:
    virtual unsigned HandledEvents() const { return 0; }

    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnDrop(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual void OnUpdateSelected() {}

    // Layout groups and size fitters: called children first on each layout pass.
    virtual void OnLayout() {}
    // Called after the layout of every canvas (scroll views settle their content).
    virtual void OnPostLayout() {}
    // Adds what this component's OnLayout, OnPostLayout or preferred size reads, beyond
    // the rect transforms, activation and enabling the UI system watches itself.
    virtual void AddLayoutInputs(LayoutInputs&) const {}

    // The object's rect transform (added when missing: every UI object has one).
    RectTransform& rectTransform() const;
};

}  // namespace kemudi
