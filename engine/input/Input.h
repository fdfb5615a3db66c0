#pragma once
// Input state for the frame: keys, mouse, touches, accelerometer and named axes.
// Fed by the window's events or by a script in headless runs; read by game code
// through the Input functions.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels, origin bottom-left
    Vec2 deltaPosition{0.0f};  // since the last frame
    float deltaTime = 0.0f;    // between the last two changes of the touch
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    float sinceChange = 0.0f;  // time since the last change (kept by the input state)
};

class InputState {
public:
    // Called at the start of each frame, before new events arrive.
    void BeginFrame(float unscaledDt);

    // Feeding (events). Key names are SDL's: "Up", "W", "C", "1", "Return", "Escape".
    void KeyDown(std::string_view key);
    void KeyUp(std::string_view key);
    void MouseMove(const Vec2& position);
    void MouseButton(int button, bool down);
    void MouseWheel(float delta) { wheel_ += delta; }
    void TouchDown(int fingerId, const Vec2& position);
    void TouchMove(int fingerId, const Vec2& position);
    void TouchUp(int fingerId);
    void SetAxis(std::string_view name, float value);
    void SetAcceleration(const Vec3& a) { acceleration_ = a; }
    void SetAccelerometerAvailable(bool on) { hasAccelerometer_ = on; }
    void TextInput(std::string_view text) { text_ += text; }
    void ReleaseAll();
    // A focused text field took this frame's keys: until the next frame no key reads as
    // held, pressed or released, so typing never drives anything else.
    void CaptureKeys() { captured_ = true; }
    bool KeysCaptured() const { return captured_; }

    // Gamepads, fed by the window. Sticks and triggers are the axes "PadLeftX",
    // "PadLeftY", "PadRightX", "PadRightY" (-1..1, right and up positive),
    // "PadTriggerLeft", "PadTriggerRight" (0..1); buttons are the keys "PadA", "PadB",
    // "PadX", "PadY", "PadBack", "PadStart", "PadLeftShoulder", "PadRightShoulder",
    // "PadLeftStick", "PadRightStick", "PadDpadUp", "PadDpadDown", "PadDpadLeft",
    // "PadDpadRight". A binding makes a pad button press a keyboard key as well.
    void PadConnected(std::string name);
    void PadDisconnected();  // releases every button and axis the pads held
    void PadButton(std::string_view button, bool down);
    void PadAxis(std::string_view axis, float value);
    void SetPadBindings(std::vector<std::pair<std::string, std::string>> bindings) {
        padBindings_ = std::move(bindings);
    }
    bool PadPresent() const { return pads_ > 0; }
    const std::string& PadName() const { return padName_; }
    // A button pressed or a stick or trigger moved past its dead zone this frame.
    bool PadUsedThisFrame() const { return padUsed_; }
    static bool IsPadName(std::string_view name);

    // Reading.
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    bool AnyKeyDown() const;
    Vec2 MousePosition() const { return mouse_; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    float MouseWheel() const { return wheel_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(index); }
    const std::vector<Touch>& Touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;
    // Named axes held by SetAxis; "Mouse X" and "Mouse Y" give the frame's mouse motion
    // (pixels x 0.1) and "Mouse ScrollWheel" the wheel, unless set by hand.
    float GetAxis(std::string_view name) const;
    // Whether anything has asked for this axis (scripts warn of axes nobody reads).
    bool AxisWasRead(std::string_view name) const;
    Vec2 MouseDelta() const { return mouseDelta_; }
    Vec3 Acceleration() const { return hasAccelerometer_ ? acceleration_ : Vec3(0.0f); }
    bool AccelerometerAvailable() const { return hasAccelerometer_; }
    const std::string& InputString() const { return text_; }

private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    std::unordered_map<std::string, KeyState> keys_;
    std::unordered_map<std::string, float> axes_;
    mutable std::vector<std::string> axesRead_;  // few: a linear look-up
    std::vector<Touch> touches_;
    Vec2 mouse_{0.0f};
    Vec2 mouseDelta_{0.0f};
    bool mouseHeld_[3]{}, mouseDown_[3]{}, mouseUp_[3]{};
    float wheel_ = 0;
    Vec3 acceleration_{0.0f};
    bool hasAccelerometer_ = false;
    std::string text_;
    bool captured_ = false;
    int pads_ = 0;
    std::string padName_;
    bool padUsed_ = false;
    std::vector<std::pair<std::string, std::string>> padBindings_;  // pad button, key
};

// The current runtime's input.
namespace Input {
InputState& State();
inline bool GetKey(std::string_view k) { return State().GetKey(k); }
inline bool GetKeyDown(std::string_view k) { return State().GetKeyDown(k); }
inline bool GetKeyUp(std::string_view k) { return State().GetKeyUp(k); }
inline Vec2 MousePosition() { return State().MousePosition(); }
inline bool GetMouseButton(int b) { return State().GetMouseButton(b); }
inline bool GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
inline bool GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
inline int TouchCount() { return State().TouchCount(); }
inline const Touch& GetTouch(int i) { return State().GetTouch(i); }
inline float GetAxis(std::string_view name) { return State().GetAxis(name); }
inline Vec3 Acceleration() { return State().Acceleration(); }
}  // namespace Input

}  // namespace kemudi
