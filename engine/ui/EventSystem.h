#pragma once
// The event system: turns the frame's mouse and touches into pointer events on UI
// objects, keeps the selected (focused) object, and says whether a pointer is over
// the UI.
//
// Pointers: every touch is a pointer with its finger id; the mouse is one more, used
// while no finger is down, and it also answers for touch 0 while there is no finger 0
// (on a desktop the mouse is the first touch). A press goes to the nearest object at or
// above the top-most graphic hit that takes pointer-down; the release sends pointer-up
// there and a click when it ends over the object that would take the click. Moving
// beyond the drag threshold starts a drag (begin, drag..., and end after the release).
//
// Pointers are handled once per frame right after the input poll and the first-frame
// sweep (the runtime's network-dispatch slot, the first hook after every input service
// has fed the frame), so Update sees this frame's clicks and IsPointerOverGameObject.
#include <map>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiBehaviour.h"

namespace kemudi {

class EventSystem : public Service {
public:
    EventSystem();

    // The runtime's event system (made on first use).
    static EventSystem& Current();

    float pixelDragThreshold = 10.0f;  // screen pixels a press must move to start a drag
    float doubleClickTime = 0.3f;
    // Mouse wheel steps to scroll units.
    float wheelScale = 30.0f;

    bool IsPointerOverGameObject(int pointerId = kMousePointerId) const;
    // The object under a pointer (the graphic hit), or null.
    GameObject* PointerTarget(int pointerId = kMousePointerId) const;
    GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);
    // True while an input field has the focus (the window turns text input on).
    bool WantsTextInput() const;

    // A full press and release on an object through its normal handlers, as a tap
    // at its centre would do it. False when nothing there takes the press or click.
    bool Click(GameObject& go);

    // Handles the frame's pointers (called by the runtime; tests may call it).
    void Process();
    void NetworkDispatch() override { Process(); }

    // Event delivery: to the components of one object, or to the nearest object at or
    // above `go` that takes the event (returned).
    static bool Execute(GameObject* go, unsigned event, PointerEventData& data);
    static GameObject* ExecuteHierarchy(GameObject* go, unsigned event, PointerEventData& data);
    static GameObject* HandlerFor(GameObject* go, unsigned event);

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
        std::int64_t releasedFrame = -1;
        std::int64_t pressFrame = -1;
        std::int64_t seenFrame = -1;
        Ref<GameObject> lastPress;
    };
    GameObject* Raycast(Vec2 p) const;
    void Press(Pointer& p, GameObject* hit, bool touch);
    void Drag(Pointer& p, GameObject* hit, bool touch);
    void Release(Pointer& p, GameObject* hit, bool touch, bool canceled);
    void EnterExit(Pointer& p, GameObject* target);
    void SendUpdateSelected();

    std::map<int, Pointer> touches_;
    Pointer mouse_;
    bool mouseActive_ = true;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

// Clicks a UI object found by path ("Canvas/Panel/TombolLampu", a scene name in front
// is allowed) or by name (the first active one in scene order). Logs a warning and
// returns false when there is no such object or nothing on it takes the click.
bool UiClick(std::string_view pathOrName);
// Sets the text of the input field found the same way, as a paste would: its change
// listeners hear of it. Logs a warning and returns false when there is no such field.
bool UiSetText(std::string_view pathOrName, std::string_view text);

}  // namespace kemudi
