// The SDL calls the engine makes, answered by libSDL2 opened when the first one is made.
// SDL and the fifty libraries it pulls in (X11, Wayland, PulseAudio, ALSA...) took a
// quarter of a headless start, which never opens a window, a sound device or a gamepad;
// so the game links these definitions instead of the library. Without libSDL2 each call
// fails as SDL's own would (no window, no device, SDL_GetError says why).
//
// A new SDL call in the engine is added here, or the game does not link.
#include <SDL.h>
#include <dlfcn.h>

namespace {

void* Library() {
    static void* const lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    return lib;
}

// The library's own definition of the function `self` stands for (null without it).
template <class F> F Real(F /*self*/, const char* name) {
    void* lib = Library();
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

#define KEMUDI_SDL(name) static const auto real = Real(&name, #name)

}  // namespace

extern "C" {

const char* SDL_GetError(void) {
    KEMUDI_SDL(SDL_GetError);
    return real ? real() : "the SDL library (libSDL2-2.0.so.0) could not be opened";
}
int SDL_InitSubSystem(Uint32 flags) {
    KEMUDI_SDL(SDL_InitSubSystem);
    return real ? real(flags) : -1;
}
void SDL_QuitSubSystem(Uint32 flags) {
    KEMUDI_SDL(SDL_QuitSubSystem);
    if (real) real(flags);
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    KEMUDI_SDL(SDL_SetHint);
    return real ? real(name, value) : SDL_FALSE;
}
Uint64 SDL_GetPerformanceCounter(void) {
    KEMUDI_SDL(SDL_GetPerformanceCounter);
    return real ? real() : 0;
}
Uint64 SDL_GetPerformanceFrequency(void) {
    KEMUDI_SDL(SDL_GetPerformanceFrequency);
    return real ? real() : 1;
}

// Windows and GL contexts.
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    KEMUDI_SDL(SDL_CreateWindow);
    return real ? real(title, x, y, w, h, flags) : nullptr;
}
void SDL_DestroyWindow(SDL_Window* window) {
    KEMUDI_SDL(SDL_DestroyWindow);
    if (real) real(window);
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    KEMUDI_SDL(SDL_GetWindowFlags);
    return real ? real(window) : 0;
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    KEMUDI_SDL(SDL_GetWindowSize);
    if (real) real(window, w, h);
}
void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    KEMUDI_SDL(SDL_SetWindowSize);
    if (real) real(window, w, h);
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    KEMUDI_SDL(SDL_SetWindowTitle);
    if (real) real(window, title);
}
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    KEMUDI_SDL(SDL_SetWindowFullscreen);
    return real ? real(window, flags) : -1;
}
int SDL_GetWindowDisplayMode(SDL_Window* window, SDL_DisplayMode* mode) {
    KEMUDI_SDL(SDL_GetWindowDisplayMode);
    return real ? real(window, mode) : -1;
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    KEMUDI_SDL(SDL_GL_SetAttribute);
    return real ? real(attr, value) : -1;
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    KEMUDI_SDL(SDL_GL_CreateContext);
    return real ? real(window) : nullptr;
}
void SDL_GL_DeleteContext(SDL_GLContext context) {
    KEMUDI_SDL(SDL_GL_DeleteContext);
    if (real) real(context);
}
SDL_GLContext SDL_GL_GetCurrentContext(void) {
    KEMUDI_SDL(SDL_GL_GetCurrentContext);
    return real ? real() : nullptr;
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    KEMUDI_SDL(SDL_GL_MakeCurrent);
    return real ? real(window, context) : -1;
}
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    KEMUDI_SDL(SDL_GL_GetDrawableSize);
    if (real) real(window, w, h);
}
int SDL_GL_SetSwapInterval(int interval) {
    KEMUDI_SDL(SDL_GL_SetSwapInterval);
    return real ? real(interval) : -1;
}
void SDL_GL_SwapWindow(SDL_Window* window) {
    KEMUDI_SDL(SDL_GL_SwapWindow);
    if (real) real(window);
}

// Events, keys and gamepads.
int SDL_PollEvent(SDL_Event* event) {
    KEMUDI_SDL(SDL_PollEvent);
    return real ? real(event) : 0;
}
void SDL_StartTextInput(void) {
    KEMUDI_SDL(SDL_StartTextInput);
    if (real) real();
}
SDL_Keycode SDL_GetKeyFromName(const char* name) {
    KEMUDI_SDL(SDL_GetKeyFromName);
    return real ? real(name) : SDLK_UNKNOWN;
}
const char* SDL_GetKeyName(SDL_Keycode key) {
    KEMUDI_SDL(SDL_GetKeyName);
    return real ? real(key) : "";
}
SDL_GameController* SDL_GameControllerOpen(int index) {
    KEMUDI_SDL(SDL_GameControllerOpen);
    return real ? real(index) : nullptr;
}
void SDL_GameControllerClose(SDL_GameController* controller) {
    KEMUDI_SDL(SDL_GameControllerClose);
    if (real) real(controller);
}
const char* SDL_GameControllerName(SDL_GameController* controller) {
    KEMUDI_SDL(SDL_GameControllerName);
    return real ? real(controller) : nullptr;
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* controller) {
    KEMUDI_SDL(SDL_GameControllerGetJoystick);
    return real ? real(controller) : nullptr;
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    KEMUDI_SDL(SDL_JoystickInstanceID);
    return real ? real(joystick) : -1;
}

// Sound output.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowedChanges) {
    KEMUDI_SDL(SDL_OpenAudioDevice);
    return real ? real(device, iscapture, desired, obtained, allowedChanges) : 0;
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pauseOn) {
    KEMUDI_SDL(SDL_PauseAudioDevice);
    if (real) real(dev, pauseOn);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    KEMUDI_SDL(SDL_CloseAudioDevice);
    if (real) real(dev);
}
const char* SDL_GetCurrentAudioDriver(void) {
    KEMUDI_SDL(SDL_GetCurrentAudioDriver);
    return real ? real() : nullptr;
}

}  // extern "C"
