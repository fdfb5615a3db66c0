#pragma once
// The desktop window: SDL2 with a GL 3.3 core context. PumpEvents turns SDL's events
// into the engine's input state: keys by SDL key name ("Up", "W", "Return"), the mouse
// in pixels from the bottom-left (buttons 0 left, 1 right, 2 middle), touches scaled to
// pixels with small finger ids (0, 1, 2 ... in order of touching), typed text, resizes
// gamepads (sticks, triggers and buttons as the "Pad..." axes and keys) and quit. F11
// and Alt+Return toggle full screen.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/math/Math.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace kemudi {

class InputState;

// Turns SDL events into the engine's input state. The window owns one; tests feed it
// synthetic events.
class EventTranslator {
public:
    enum class Result { None, Quit, Resized, ToggleFullscreen, FocusLost, FocusGained };

    // Window size (SDL's event coordinates) and drawable size (our pixels).
    void SetSizes(int windowW, int windowH, int pixelW, int pixelH);
    Result Handle(const SDL_Event& e, InputState& input);
    // The name the input state gets for a key ("Up", "W", "Return"), or empty when no key
    // has that name. Accepts any case ("w" gives "W").
    static std::string KeyName(std::string_view name);
    int ActiveFingers() const { return int(fingers_.size()); }
    int OpenPads() const { return int(pads_.size()); }

    EventTranslator() = default;
    ~EventTranslator();
    EventTranslator(const EventTranslator&) = delete;
    EventTranslator& operator=(const EventTranslator&) = delete;

private:
    Result HandlePad(const SDL_Event& e, InputState& input);
    int FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool allocate);
    Vec2 MousePixels(int x, int y) const;

    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
    std::map<std::int32_t, _SDL_GameController*> pads_;  // by joystick instance
};

class Window {
public:
    struct Options {
        std::string title = "Kemudi";
        int width = 1280, height = 720;
        bool resizable = true;
        bool fullscreen = false;
    };

    ~Window();
    // Null (with a log line) when no window or context can be made.
    static std::unique_ptr<Window> Create(const Options& options);

    // Handles every pending event; returns false once the window was asked to close.
    bool PumpEvents(InputState& input);
    void HandleEvent(const SDL_Event& e, InputState& input);
    bool CloseRequested() const { return closeRequested_; }

    // Drawable size in pixels (may exceed the window size on high-density screens).
    int PixelWidth() const { return pixelW_; }
    int PixelHeight() const { return pixelH_; }
    bool WasResized() {
        bool r = resized_;
        resized_ = false;
        return r;
    }

    bool IsFullscreen() const;
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    void SetTitle(const std::string& title);
    // "1280 x 720 @ 60Hz"
    std::string ResolutionText() const;
    // The display's refresh rate in Hz; 0 where the display does not say.
    int RefreshRate() const;
    // "FullScreenWindow" or "Windowed"
    const char* ScreenModeName() const { return IsFullscreen() ? "FullScreenWindow" : "Windowed"; }

    void SetVSync(int interval);
    // Shows the frame, then waits so frames come no faster than targetFps (<= 0: no wait).
    void Present(int targetFps);

    SDL_Window* Handle() const { return window_; }
    void MakeCurrent();

private:
    Window() = default;
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int pixelW_ = 0, pixelH_ = 0, windowW_ = 0, windowH_ = 0;
    int vsync_ = -100;
    bool resized_ = false;
    bool closeRequested_ = false;
    bool ownsVideo_ = false;
    EventTranslator events_;
    std::uint64_t nextFrameTicks_ = 0;
};

}  // namespace kemudi
