#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace kemudi {

// Builds the window step by step and returns null at the first step it can't do without. From the
// point where the Window object exists, an early return lets its destructor undo the steps already
// taken. Missing gamepad support only logs a warning.
std::unique_ptr<Window> Window::Create(const Options& options) {
    // Touches come through finger events; mouse events made from touches are dropped
    // below, and touches made from the mouse are not wanted.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {  // counted: pairs with the destructor's quit
        Log::Error(std::string("Window: video init failed: ") + SDL_GetError());
        return nullptr;
    }
    // Gamepads with the mappings SDL knows; plugged in later, they arrive as events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Window: no gamepads: ") + SDL_GetError());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // High DPI lets the drawable have more pixels than the window has units, which is why two
    // sizes are kept throughout.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> w(new Window());
    // Set before the window is made, so that the failure returns below also give the subsystems
    // back.
    w->ownsVideo_ = true;
    // Requested sizes under 64 are raised to 64, so a width of 0 still opens a window.
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!w->window_) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        Log::Error(std::string("Window: cannot create a GL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_StartTextInput();
    // Until this call the translator holds 1 x 1 sizes and can't place the pointer.
    w->RefreshSize();
    return w;
}

// Tears down in reverse order of creation: the context needs its window and the window needs
// video. The null checks cover a Create that stopped halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &pixelW_, &pixelH_);
    // If either drawable side comes back as zero, both are replaced by the window size, with a
    // floor of 1, so callers never get an empty drawable.
    if (pixelW_ <= 0 || pixelH_ <= 0) {
        pixelW_ = std::max(windowW_, 1);
        pixelH_ = std::max(windowH_, 1);
    }
    events_.SetSizes(windowW_, windowH_, pixelW_, pixelH_);
}

// closeRequested_ is not cleared anywhere in the class, so after a quit event every later call
// returns false too.
bool Window::PumpEvents(InputState& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, input);
    return !closeRequested_;
}

// The translator has already updated the input state when this switch runs; what is left needs the
// window or the runtime.
void Window::HandleEvent(const SDL_Event& e, InputState& input) {
    const auto result = events_.Handle(e, input);
    switch (result) {
        case EventTranslator::Result::Quit: closeRequested_ = true; break;
        case EventTranslator::Result::Resized:
            RefreshSize();
            // Stays set until WasResized() reads and clears it, so several resizes between two
            // reads count as one.
            resized_ = true;
            break;
        case EventTranslator::Result::ToggleFullscreen: ToggleFullscreen(); break;
        // Leaving the window and coming back is the game's background and foreground.
        case EventTranslator::Result::FocusLost:
        case EventTranslator::Result::FocusGained:
            if (Runtime::Exists())
                Runtime::Current().SetPaused(result == EventTranslator::Result::FocusLost);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- events

void EventTranslator::SetSizes(int windowW, int windowH, int pixelW, int pixelH) {
    // The floor of 1 keeps MousePixels from dividing by zero.
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    pixelW_ = std::max(pixelW, 1);
    pixelH_ = std::max(pixelH, 1);
}

Vec2 EventTranslator::MousePixels(int x, int y) const {
    // SDL gives window coordinates from the top-left; we want drawable pixels from the
    // bottom-left.
    const float sx = float(pixelW_) / float(windowW_);
    // With an 800 x 600 window and a 1600 x 1200 drawable both scales are 2, so the event position
    // (100, 150) becomes (200, 1200 - 300) = (200, 900).
    const float sy = float(pixelH_) / float(windowH_);
    return {float(x) * sx, float(pixelH_) - float(y) * sy};
}

// Maps SDL's touch and finger ids to a small slot number. A new finger gets the lowest free slot:
// with 0 and 1 held, lifting 0 makes the next finger 0 again while the other stays 1. An unknown
// finger gives -1 unless allocate is set.
int EventTranslator::FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool allocate) {
    const auto key = std::make_pair(touchId, fingerId);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int slot = 0;
    for (;; ++slot) {
        bool taken = false;
        for (auto& [k, v] : fingers_) taken |= v == slot;
        if (!taken) break;
    }
    fingers_[key] = slot;
    return slot;
}

EventTranslator::~EventTranslator() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

namespace {
// Null for a button with no name here, such as the guide button; HandlePad then ignores the event.
const char* PadButtonName(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return "PadA";
        case SDL_CONTROLLER_BUTTON_B: return "PadB";
        case SDL_CONTROLLER_BUTTON_X: return "PadX";
        case SDL_CONTROLLER_BUTTON_Y: return "PadY";
        case SDL_CONTROLLER_BUTTON_BACK: return "PadBack";
        case SDL_CONTROLLER_BUTTON_START: return "PadStart";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "PadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "PadRightShoulder";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "PadLeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "PadRightStick";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadDpadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDpadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadDpadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadDpadRight";
        default: return nullptr;
    }
}
}  // namespace

// Opens and closes pads and forwards their axes and buttons. Motion and button events are not told
// apart by pad, so two connected pads drive the same named controls.
EventTranslator::Result EventTranslator::HandlePad(const SDL_Event& e, InputState& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event `which` is a device index, while the removal event carries the
            // instance id. The map is therefore keyed by the instance id asked for below.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) break;
            const auto id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id)) {  // SDL announces pads present at start-up once more
                // SDL counts opens of the same pad, so this only drops the extra reference and the
                // stored pointer stays valid.
                SDL_GameControllerClose(pad);
                break;
            }
            pads_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            input.PadConnected(name ? name : "Gamepad");
            Log::Info(std::string("gamepad connected: ") + (name ? name : "Gamepad"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
            input.PadDisconnected();  // nothing it held stays held
            Log::Info("gamepad disconnected");
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // The raw range is -32768 to 32767, so the lowest value divides to slightly under -1
            // and needs the clamp.
            const float v = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: input.PadAxis("PadLeftX", v); break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    input.PadAxis("PadLeftY", -v);
                    break;  // SDL's y grows down
                case SDL_CONTROLLER_AXIS_RIGHTX: input.PadAxis("PadRightX", v); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: input.PadAxis("PadRightY", -v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    input.PadAxis("PadTriggerLeft", std::max(v, 0.0f));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    input.PadAxis("PadTriggerRight", std::max(v, 0.0f));
                    break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* name = PadButtonName(e.cbutton.button))
                input.PadButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
    return Result::None;
}

// Going from name to key code and back yields the same spelling that Handle passes to KeyDown, so
// a name from settings can be compared with it directly. Pad names are not SDL keys and pass
// through unchanged.
std::string EventTranslator::KeyName(std::string_view name) {
    if (InputState::IsPadName(name)) return std::string(name);
    const SDL_Keycode sym = SDL_GetKeyFromName(std::string(name).c_str());
    if (sym == SDLK_UNKNOWN) return {};
    const char* canonical = SDL_GetKeyName(sym);
    return canonical ? canonical : "";
}

EventTranslator::Result EventTranslator::Handle(const SDL_Event& e, InputState& input) {
    switch (e.type) {
        case SDL_QUIT: return Result::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                return Result::Resized;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input.ReleaseAll();  // keys released while away never send their up
                // Fingers still down lose their slots, so their later motion and up events are
                // ignored until they touch again.
                fingers_.clear();
                return Result::FocusLost;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return Result::FocusGained;
            return Result::None;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return HandlePad(e, input);
        case SDL_KEYDOWN: {
            // Auto-repeat is dropped so one press gives one KeyDown, and holding F11 toggles once.
            // Repeated characters still arrive as text input.
            if (e.key.repeat) return Result::None;
            const auto sym = e.key.keysym.sym;
            if (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
                return Result::ToggleFullscreen;
            const char* name = SDL_GetKeyName(sym);
            if (name && *name) input.KeyDown(name);
            return Result::None;
        }
        case SDL_KEYUP: {
            const char* name = SDL_GetKeyName(e.key.keysym.sym);
            if (name && *name) input.KeyUp(name);
            return Result::None;
        }
        case SDL_TEXTINPUT: input.TextInput(e.text.text); return Result::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.MouseMove(MousePixels(e.motion.x, e.motion.y));
            return Result::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID)
                return Result::None;  // the finger events carry it
            int b = -1;
            if (e.button.button == SDL_BUTTON_LEFT)
                b = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                b = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                b = 2;
            // The position goes first so the press or release is registered where it happened.
            // Other buttons leave b at -1 and only move the pointer.
            input.MouseMove(MousePixels(e.button.x, e.button.y));
            if (b >= 0) input.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return Result::None;
        }
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign, so it is negated back: -1 flipped becomes
            // 1.
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                input.MouseWheel(
                    float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            return Result::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window from the top-left.
            const Vec2 p{e.tfinger.x * float(pixelW_), (1.0f - e.tfinger.y) * float(pixelH_)};
            // Only a finger going down may claim a slot; motion or up from an unknown finger gives
            // -1 and is dropped.
            const int slot =
                FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) return Result::None;
            if (e.type == SDL_FINGERDOWN) {
                input.TouchDown(slot, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input.TouchMove(slot, p);
            } else {
                // The last position is sent before the release, and the slot is freed only after
                // TouchUp has used it.
                input.TouchMove(slot, p);
                input.TouchUp(slot);
                fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
            }
            return Result::None;
        }
        default: return Result::None;
    }
}

void Window::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

// Asks SDL instead of keeping a flag, so the answer stays right when a switch fails.
bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(window_) &
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::SetFullscreen(bool on) {
    if (on == IsFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Window: full screen switch failed: ") + SDL_GetError());
    // Sizes are read at once, and resized_ is set by hand, so callers needn't wait for the resize
    // event.
    RefreshSize();
    resized_ = true;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

int Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 0;
}

std::string Window::ResolutionText() const {
    const int rate = RefreshRate();
    const int hz = rate > 0 ? rate : 60;
    return std::to_string(pixelW_) + " x " + std::to_string(pixelH_) + " @ " + std::to_string(hz) +
           "Hz";
}

// vsync_ starts at -100 so that a first call with 0 or 1 gets through. The interval applies to the
// current GL context, which must be this window's. Anything above 0 means 1.
void Window::SetVSync(int interval) {
    if (interval == vsync_) return;
    vsync_ = interval;
    // Some drivers (Xvfb) refuse; pacing then falls to Present's wait.
    SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
}

// Swaps first, then waits for a deadline kept in nextFrameTicks_ across calls, so time spent on
// the frame shortens the wait.
void Window::Present(int targetFps) {
    SDL_GL_SwapWindow(window_);
    if (targetFps <= 0) {
        // Forgets the schedule, so a later call with a limit starts afresh.
        nextFrameTicks_ = 0;
        return;
    }
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t period = freq / std::uint64_t(targetFps);
    std::uint64_t now = SDL_GetPerformanceCounter();
    // A delay of up to one period keeps the schedule. With a period of 100 and a deadline of 1000,
    // arriving at 1050 sets 1100 and waits 50; arriving at 1150 restarts from there and sets 1250.
    if (nextFrameTicks_ == 0 || now > nextFrameTicks_ + period)
        nextFrameTicks_ = now;  // fell behind: no catch-up burst
    nextFrameTicks_ += period;
    while ((now = SDL_GetPerformanceCounter()) < nextFrameTicks_) {
        // Sleeping may overrun, so it stops about 1 ms early and yields for the rest: with 10 ms
        // left it sleeps 9.
        const double ms = double(nextFrameTicks_ - now) * 1000.0 / double(freq);
        if (ms > 2.0)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::int64_t((ms - 1.0) * 1000.0)));
        else
            std::this_thread::yield();
    }
}

}  // namespace kemudi
