/*
 * Turns touches and the mouse into pointer events on UI objects. Process runs once per frame's
 * input: it raycasts each pointer and feeds Press, Drag and Release, whose state lives in one
 * Pointer per finger plus one for the mouse. These find a receiver by climbing from the hit object
 * with HandlerFor and deliver through Execute. The selection is shared by all pointers; a press
 * elsewhere drops it, and Process ends by sending it an update. Click runs Press and Release from
 * code on a temporary Pointer.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace kemudi {

namespace {
float Now() { return Runtime::Current().clock.unscaledElapsed; }
std::int64_t Frame() { return Runtime::Current().FrameCount(); }
bool Takes(UiBehaviour& b, unsigned event) {
    return (b.HandledEvents() & event) && b.IsActiveAndEnabled();
}
}  // namespace

EventSystem::EventSystem() {
    mouse_.data.pointerId = kMousePointerId;
    Runtime::Current().Get<UiSystem>();
}

EventSystem& EventSystem::Current() { return Runtime::Current().Get<EventSystem>(); }

// Delivers to each behaviour on this one object that takes the event, without climbing to parents,
// and tells whether there was one. Takes is asked right before each call, so a behaviour disabled
// by an earlier handler is skipped. `used` is cleared each time and so ends up as the last handler
// left it.
bool EventSystem::Execute(GameObject* go, unsigned event, PointerEventData& d) {
    if (!go || !go->ActiveInHierarchy()) return false;
    bool any = false;
    for (UiBehaviour* b : go->GetComponents<UiBehaviour>()) {
        if (!Takes(*b, event)) continue;
        any = true;
        d.used = false;
        switch (event) {
            case kUiPointerEnter: b->OnPointerEnter(d); break;
            case kUiPointerExit: b->OnPointerExit(d); break;
            case kUiPointerDown: b->OnPointerDown(d); break;
            case kUiPointerUp: b->OnPointerUp(d); break;
            case kUiPointerClick: b->OnPointerClick(d); break;
            case kUiInitializePotentialDrag: b->OnInitializePotentialDrag(d); break;
            case kUiBeginDrag: b->OnBeginDrag(d); break;
            case kUiDrag: b->OnDrag(d); break;
            case kUiEndDrag: b->OnEndDrag(d); break;
            case kUiDrop: b->OnDrop(d); break;
            case kUiScroll: b->OnScroll(d); break;
            case kUiSelect: b->OnSelect(); break;
            case kUiDeselect: b->OnDeselect(); break;
            case kUiUpdateSelected: b->OnUpdateSelected(); break;
            default: break;
        }
    }
    return any;
}

// The nearest object, from `go` upwards, with an enabled behaviour taking the event; null when
// there is none or `go` is null.
GameObject* EventSystem::HandlerFor(GameObject* go, unsigned event) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent()) {
        GameObject& g = t->gameObject();
        if (!g.ActiveInHierarchy()) continue;
        for (UiBehaviour* b : g.GetComponents<UiBehaviour>())
            if (Takes(*b, event)) return &g;
    }
    return nullptr;
}

GameObject* EventSystem::ExecuteHierarchy(GameObject* go, unsigned event, PointerEventData& d) {
    GameObject* h = HandlerFor(go, event);
    if (h) Execute(h, event, d);
    return h;
}

GameObject* EventSystem::Raycast(Vec2 p) const {
    return Runtime::Current().Get<UiSystem>().Raycast(p).gameObject;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selecting_) return;  // a select handler selecting again would recurse
    if (selected_.Get() == go) return;
    selecting_ = true;
    PointerEventData d;
    GameObject* old = selected_.Get();
    // Changed before either handler runs, so both the deselected and the selected object already
    // see the new selection.
    selected_ = Ref<GameObject>(go);
    Execute(old, kUiDeselect, d);
    Execute(go, kUiSelect, d);
    selecting_ = false;
}

bool EventSystem::WantsTextInput() const {
    GameObject* s = selected_.Get();
    if (!s || !s->ActiveInHierarchy()) return false;
    auto* f = s->GetComponent<InputField>();
    return f && f->IsFocused();
}

GameObject* EventSystem::PointerTarget(int id) const {
    const std::int64_t frame = Frame();
    if (id != kMousePointerId) {
        if (auto it = touches_.find(id); it != touches_.end()) {
            const Pointer& p = it->second;
            // A touch counts while down and in the frame it lifts.
            if (p.pressed || p.releasedFrame == frame) return p.data.hit.Get();
            return nullptr;
        }
        // Id 0 without a tracked finger falls through to the mouse; any other unknown finger has
        // no target.
        if (id != 0) return nullptr;
    }
    return mouseActive_ ? mouse_.data.hit.Get() : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int id) const { return PointerTarget(id) != nullptr; }

// Only the parts of the two parent chains that differ hear of the move. Going from A/B/C to A/D/E
// exits C and then B, and enters E and then D, while A stays entered.
void EventSystem::EnterExit(Pointer& p, GameObject* target) {
    GameObject* old = p.data.pointerEnter.Get();
    if (old == target) return;
    std::set<GameObject*> newChain;
    for (Transform* t = target ? &target->transform() : nullptr; t; t = t->Parent())
        newChain.insert(&t->gameObject());
    GameObject* common = nullptr;
    for (Transform* t = old ? &old->transform() : nullptr; t; t = t->Parent()) {
        GameObject* g = &t->gameObject();
        if (newChain.count(g)) {
            common = g;
            break;
        }
        Execute(g, kUiPointerExit, p.data);
    }
    p.data.pointerEnter = Ref<GameObject>(target);
    std::vector<GameObject*> enter;
    for (Transform* t = target ? &target->transform() : nullptr; t; t = t->Parent()) {
        if (&t->gameObject() == common) break;
        enter.push_back(&t->gameObject());
    }
    // The list is complete before the first handler runs, so a handler that changes parents cannot
    // alter who is entered.
    for (GameObject* g : enter) Execute(g, kUiPointerEnter, p.data);
}

void EventSystem::Press(Pointer& p, GameObject* hit, bool touch) {
    PointerEventData& d = p.data;
    d.eligibleForClick = true;
    d.delta = Vec2(0.0f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    // A finger does not hover before it lands, so it enters here; for the mouse, Process has
    // already done this.
    if (touch) EnterExit(p, hit);
    // Pressing something that cannot be selected drops the selection.
    if (HandlerFor(hit, kUiSelect) != selected_.Get()) SetSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteHierarchy(hit, kUiPointerDown, d);
    GameObject* click = HandlerFor(hit, kUiPointerClick);
    // An object that takes clicks but not downs still counts as pressed, so repeated presses on it
    // are counted and a drag can take the press away.
    if (!pressed) pressed = click;
    const float now = Now();
    // Presses by one pointer on the same object count 1, 2, 3 while each comes less than
    // doubleClickTime after the last; a longer wait or another object starts again at 1.
    if (pressed && p.lastPress.Get() == pressed && now - d.clickTime < doubleClickTime)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    p.lastPress = Ref<GameObject>(pressed);
    d.pointerPress = Ref<GameObject>(pressed);
    d.rawPointerPress = Ref<GameObject>(hit);
    d.pointerClick = Ref<GameObject>(click);
    GameObject* drag = HandlerFor(hit, kUiDrag);
    d.pointerDrag = Ref<GameObject>(drag);
    // Comes after useDragThreshold was reset to true, so a handler can clear it for this press
    // before Drag reads it.
    if (drag) Execute(drag, kUiInitializePotentialDrag, d);
    p.pressed = true;
}

// Runs on each frame the pointer is held, moving or not. Without an object that takes drags it
// only updates what a finger has entered.
void EventSystem::Drag(Pointer& p, GameObject* hit, bool touch) {
    PointerEventData& d = p.data;
    if (touch) EnterExit(p, hit);
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    const bool moving = d.IsPointerMoving();
    if (moving && !d.dragging) {
        // Squared lengths are compared, which saves a root: with a threshold of 10, an offset of
        // (6, 8) gives 36 + 64 = 100 and starts the drag.
        const Vec2 off = d.position - d.pressPosition;
        if (!d.useDragThreshold ||
            off.x * off.x + off.y * off.y >= pixelDragThreshold * pixelDragThreshold) {
            Execute(drag, kUiBeginDrag, d);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // Dragging something else (a list under a button) takes the press from the button.
    if (d.pointerPress.Get() && d.pointerPress.Get() != drag) {
        Execute(d.pointerPress.Get(), kUiPointerUp, d);
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    if (moving) Execute(drag, kUiDrag, d);
}

// Sends up, click, drop and end drag, in that order. The click needs the same click handler under
// the release as under the press, so sliding off and back still clicks. A cancelled release sends
// up and end drag but neither click nor drop.
void EventSystem::Release(Pointer& p, GameObject* hit, bool touch, bool canceled) {
    PointerEventData& d = p.data;
    Execute(d.pointerPress.Get(), kUiPointerUp, d);
    GameObject* click = HandlerFor(hit, kUiPointerClick);
    if (!canceled && d.eligibleForClick && d.pointerClick.Get() && d.pointerClick.Get() == click)
        Execute(click, kUiPointerClick, d);
    if (d.dragging && d.pointerDrag.Get()) {
        if (!canceled) ExecuteHierarchy(hit, kUiDrop, d);
        Execute(d.pointerDrag.Get(), kUiEndDrag, d);
    }
    // Cleared only now, because the handlers above may still read what was pressed and dragged.
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerClick.Reset();
    d.pointerDrag.Reset();
    p.pressed = false;
    p.releasedFrame = Frame();
    // A lifted finger is over nothing, so it leaves everything it had entered; the mouse goes on
    // hovering.
    if (touch) EnterExit(p, nullptr);
}

void EventSystem::Process() {
    auto& ui = Runtime::Current().Get<UiSystem>();
    ui.Sync();
    InputState& in = Runtime::Current().Input();
    const std::int64_t frame = Frame();

    for (const Touch& t : in.Touches()) {
        Pointer& p = touches_[t.fingerId];
        p.data.pointerId = t.fingerId;
        p.seenFrame = frame;
        // A finger that is not pressed yet has no earlier position to measure from.
        p.data.delta = p.pressed ? t.position - p.data.position : Vec2(0.0f);
        p.data.position = t.position;
        GameObject* hit = Raycast(t.position);
        p.data.hit = Ref<GameObject>(hit);
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A new press on a finger still held (a lost up) ends the old press first.
        if (p.pressed && t.phase == TouchPhase::Began && p.pressFrame != frame)
            Release(p, hit, true, true);
        if (!p.pressed) {
            // After the lost-up release above, this also holds the new press back to a later
            // frame.
            if (p.releasedFrame == frame) continue;  // already lifted this frame
            Press(p, hit, true);
            p.pressFrame = frame;
        } else {
            Drag(p, hit, true);
        }
        // A touch first seen when it has already ended was pressed just above and is released
        // here, so a very quick tap still clicks.
        if (ended) Release(p, hit, true, t.phase == TouchPhase::Canceled);
    }
    // Fingers that vanished without an end (input released all) lift too.
    for (auto it = touches_.begin(); it != touches_.end();) {
        Pointer& p = it->second;
        // A vanished finger is cancelled at its last hit. Its entry stays for the rest of that
        // frame, as PointerTarget still reports it, and is erased in a later one.
        if (p.seenFrame != frame) {
            if (p.pressed) Release(p, p.data.hit.Get(), true, true);
            if (!p.pressed && p.releasedFrame < frame) {
                it = touches_.erase(it);
                continue;
            }
        }
        ++it;
    }

    // The mouse is a pointer of its own while no finger is down.
    bool anyTouch = !in.Touches().empty();
    for (auto& [id, p] : touches_) anyTouch = anyTouch || p.pressed;
    mouseActive_ = !anyTouch;
    if (mouseActive_) {
        Pointer& m = mouse_;
        const Vec2 pos = in.MousePosition();
        m.data.delta = pos - m.data.position;
        m.data.position = pos;
        GameObject* hit = Raycast(pos);
        m.data.hit = Ref<GameObject>(hit);
        // Done on every frame, pressed or not, as the mouse hovers.
        EnterExit(m, hit);
        if (in.GetMouseButtonDown(0))
            Press(m, hit, false);
        else if (m.pressed)
            Drag(m, hit, false);
        // The second test also ends a press whose up was not reported. A down and up within one
        // frame give a press and a release in this same pass.
        if (m.pressed && (in.GetMouseButtonUp(0) || !in.GetMouseButton(0)))
            Release(m, hit, false, false);
        if (in.MouseWheel() != 0.0f) {
            m.data.scrollDelta = {0.0f, in.MouseWheel() * wheelScale};
            ExecuteHierarchy(hit, kUiScroll, m.data);
            // mouse_ outlives the frame, so without this later events would carry the old scroll.
            m.data.scrollDelta = Vec2(0.0f);
        }
    } else if (mouse_.pressed) {
        // A finger landing takes over from a held mouse button; this press ends as cancelled,
        // without click or drop.
        Release(mouse_, nullptr, false, true);
    }
    SendUpdateSelected();
}

void EventSystem::SendUpdateSelected() {
    PointerEventData d;
    if (GameObject* s = selected_.Get()) Execute(s, kUiUpdateSelected, d);
}

// Skips the raycast, so an object covered by another is still clicked. Passing `touch` as true
// makes Press send the enter events and Release the matching exits, and the local Pointer leaves
// the real fingers and the mouse undisturbed.
bool EventSystem::Click(GameObject& go) {
    if (!go.ActiveInHierarchy()) return false;
    Runtime::Current().Get<UiSystem>().Sync();
    Pointer p;
    p.data.pointerId = kScriptPointerId;
    auto* rt = go.GetComponent<RectTransform>();
    p.data.position = rt ? rt->ScreenCenter() : Vec2(go.transform().Position());
    p.data.hit = Ref<GameObject>(go);
    Press(p, &go, true);
    // Read before Release, which resets both.
    const bool took = p.data.pointerPress.Get() || p.data.pointerClick.Get();
    Release(p, &go, true, false);
    return took;
}

namespace {
// By path or name; a path as state dumps write it starts with the scene's name.
GameObject* FindUiObject(std::string_view pathOrName, const char* what) {
    if (pathOrName.empty()) return nullptr;
    GameObject* go = GameObject::Find(pathOrName);
    const std::size_t slash = pathOrName.find('/');
    if (!go && slash != std::string_view::npos && slash + 1 < pathOrName.size()) {
        // Only a scene's name is dropped: a path must not fall back to a mere name.
        const std::string_view first = pathOrName.substr(0, slash);
        bool scene = first == SceneManager::PersistentScene().Name();
        for (Scene* sc : Runtime::Current().LoadedScenes()) scene = scene || sc->Name() == first;
        // For a loaded scene Main, "Main/Canvas/Play" is looked up as "Canvas/Play", while
        // "Main/Canvas" becomes "/Canvas", whose slash keeps it a path.
        const std::string_view rest = pathOrName.substr(slash + 1);
        if (scene && rest.find('/') != std::string_view::npos)
            go = GameObject::Find(rest);
        else if (scene)
            go = GameObject::Find("/" + std::string(rest));
    }
    if (!go) Log::Warning(std::string(what) + ": no active object " + std::string(pathOrName));
    return go;
}
}  // namespace

bool UiClick(std::string_view pathOrName) {
    GameObject* go = FindUiObject(pathOrName, "click");
    if (!go) return false;
    // True means that something took the press or click, not that it acted: an enabled Button that
    // is not interactable takes it without running onClick.
    if (!EventSystem::Current().Click(*go)) {
        Log::Warning("click: nothing on " + std::string(pathOrName) + " takes a click");
        return false;
    }
    return true;
}

bool UiSetText(std::string_view pathOrName, std::string_view text) {
    GameObject* go = FindUiObject(pathOrName, "text");
    if (!go) return false;
    auto* field = go->GetComponent<InputField>();
    if (!field) {
        Log::Warning("text: " + std::string(pathOrName) + " is not an input field");
        return false;
    }
    field->SetText(text);
    return true;
}

}  // namespace kemudi
