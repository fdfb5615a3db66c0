/*
 * Turns key, mouse, touch and gamepad events into state that game code polls during a frame.
 * Feeding calls keep what is held and also set one-frame marks such as pressed and released, which
 * BeginFrame wipes, so it has to run before the frame's events arrive. Gamepad buttons share the
 * table of keyboard keys, and pad axes that of the other named axes, so both are read through the
 * same calls. Capturing keys masks the key reads but leaves the recording going.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

namespace {
const char* const kPadAxes[] = {"PadLeftX",  "PadLeftY",       "PadRightX",
                                "PadRightY", "PadTriggerLeft", "PadTriggerRight"};
const char* const kPadButtons[] = {"PadA",
                                   "PadB",
                                   "PadX",
                                   "PadY",
                                   "PadBack",
                                   "PadStart",
                                   "PadLeftShoulder",
                                   "PadRightShoulder",
                                   "PadLeftStick",
                                   "PadRightStick",
                                   "PadDpadUp",
                                   "PadDpadDown",
                                   "PadDpadLeft",
                                   "PadDpadRight"};
}  // namespace

void InputState::BeginFrame(float unscaledDt) {
    padUsed_ = false;
    for (auto& [name, k] : keys_) k.down = k.up = false;
    for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
    wheel_ = 0;
    mouseDelta_ = Vec2(0.0f);
    text_.clear();
    captured_ = false;
    // A finished touch stays listed for the rest of the frame it ended in, so readers can see its
    // last phase, and goes at the next frame start.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
        t.sinceChange += unscaledDt;
    }
}

void InputState::KeyDown(std::string_view key) {
    auto& k = keys_[std::string(key)];
    // A repeated down while the key is held sets no new press. A tap within one frame leaves both
    // down and up set, with held false.
    if (!k.held) k.down = true;
    k.held = true;
}
void InputState::KeyUp(std::string_view key) {
    auto& k = keys_[std::string(key)];
    if (k.held) k.up = true;
    k.held = false;
}
void InputState::MouseMove(const Vec2& p) {
    mouseDelta_ += p - mouse_;
    mouse_ = p;
}
void InputState::MouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!down && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = down;
}

void InputState::TouchDown(int id, const Vec2& p) {
    for (auto& t : touches_)
        if (t.fingerId == id) {  // a down without an up: treat as a fresh press
            t = Touch{id, p, Vec2(0.0f), 0.0f, TouchPhase::Began, 1, 0.0f};
            return;
        }
    touches_.push_back(Touch{id, p, Vec2(0.0f), 0.0f, TouchPhase::Began, 1, 0.0f});
}
void InputState::TouchMove(int id, const Vec2& p) {
    for (auto& t : touches_)
        if (t.fingerId == id) {
            t.deltaPosition += p - t.position;
            t.position = p;
            // A touch that began this frame keeps Began even when it moves, or readers would miss
            // the press; the motion still shows in deltaPosition.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            t.deltaTime = t.sinceChange;
            t.sinceChange = 0;
        }
}
void InputState::TouchUp(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) {
            t.phase = TouchPhase::Ended;
            t.deltaTime = t.sinceChange;
            t.sinceChange = 0;
        }
}
void InputState::SetAxis(std::string_view name, float value) {
    // NaN is caught before the clamp, whose comparisons would let it through. The value then holds
    // until the next SetAxis, as BeginFrame leaves axes alone.
    axes_[std::string(name)] = Mathf::IsFinite(value) ? Mathf::Clamp(value, -1.0f, 1.0f) : 0.0f;
}
void InputState::ReleaseAll() {
    for (auto& [name, k] : keys_) {
        if (k.held) k.up = true;
        k.held = false;
    }
    for (auto& t : touches_) t.phase = TouchPhase::Canceled;
    for (int b = 0; b < 3; ++b) mouseHeld_[b] = false;
    for (const char* a : kPadAxes)
        SetAxis(a, 0.0f);  // a trigger held while away must not stay held
}

// Capture only hides the state: a key held through a captured frame reads as held again in the
// next one. Unknown names read as not held and add no entry.
bool InputState::GetKey(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return !captured_ && it != keys_.end() && it->second.held;
}
bool InputState::GetKeyDown(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return !captured_ && it != keys_.end() && it->second.down;
}
bool InputState::GetKeyUp(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return !captured_ && it != keys_.end() && it->second.up;
}
bool InputState::AnyKeyDown() const {
    return !captured_ &&
           std::any_of(keys_.begin(), keys_.end(), [](auto& kv) { return kv.second.down; });
}
// The pointer aims into touches_, so don't keep it past the next TouchDown or BeginFrame, which
// can move or remove entries.
const Touch* InputState::FindTouch(int id) const {
    for (auto& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool InputState::IsPadName(std::string_view name) {
    return std::find(std::begin(kPadButtons), std::end(kPadButtons), name) !=
               std::end(kPadButtons) ||
           std::find(std::begin(kPadAxes), std::end(kPadAxes), name) != std::end(kPadAxes);
}

void InputState::PadConnected(std::string name) {
    ++pads_;
    padName_ = std::move(name);
}

void InputState::PadDisconnected() {
    if (pads_ > 0) --pads_;
    // Goes through PadButton so that bound keyboard keys are released too and get their up mark.
    for (const char* b : kPadButtons) PadButton(b, false);
    for (const char* a : kPadAxes) SetAxis(a, 0.0f);
    if (pads_ == 0) padName_.clear();
}

void InputState::PadButton(std::string_view button, bool down) {
    auto it = keys_.find(std::string(button));
    // Read from keys_ rather than through GetKey, which reports false during capture: a release
    // would then look like no change and the button would stay held.
    const bool held = it != keys_.end() && it->second.held;  // whatever a text field captured
    if (held == down) return;
    if (down) {
        KeyDown(button);
        padUsed_ = true;
    } else {
        KeyUp(button);
    }
    for (auto& [pad, key] : padBindings_)
        if (pad == button) down ? KeyDown(key) : KeyUp(key);
}

void InputState::PadAxis(std::string_view axis, float value) {
    SetAxis(axis, value);
    if (std::abs(value) > 0.25f) padUsed_ = true;
}

bool InputState::AxisWasRead(std::string_view name) const {
    return std::find(axesRead_.begin(), axesRead_.end(), name) != axesRead_.end();
}

float InputState::GetAxis(std::string_view name) const {
    // The cap keeps made-up names from growing the list without end; past it, a new name still
    // gets its value but AxisWasRead stays false for it.
    if (!AxisWasRead(name) && axesRead_.size() < 256) axesRead_.emplace_back(name);
    auto it = axes_.find(std::string(name));
    // A value from SetAxis wins over the mouse, even when it is 0. Without one, 30 pixels of
    // motion read as 3.0, beyond the -1..1 of set axes.
    if (it != axes_.end()) return it->second;
    if (name == "Mouse X") return mouseDelta_.x * 0.1f;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
    if (name == "Mouse ScrollWheel") return wheel_ * 0.1f;
    return 0.0f;
}

}  // namespace kemudi
