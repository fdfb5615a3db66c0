#include "engine/render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace kemudi::offscreen {
namespace {
struct State {
    bool tried = false;
    bool ok = false;
    std::string why;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};
State& S() {
    static State s;
    return s;
}

std::string Hex(EGLint e) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(e));
    return buf;
}

bool Create(State& s) {
    // The core eglGetPlatformDisplay needs EGL 1.5 through epoxy's checks and aborts
    // here; the extension entry point works on Mesa.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        s.why = "EGL has no surfaceless platform";
        return false;
    }
    s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
        s.why = "eglInitialize failed: " + Hex(eglGetError());
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        s.why = "EGL cannot bind desktop GL";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(s.display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    s.context = eglCreateContext(s.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (s.context == EGL_NO_CONTEXT) {
        s.why = "eglCreateContext failed: " + Hex(eglGetError());
        return false;
    }
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        s.why = "eglMakeCurrent failed: " + Hex(eglGetError());
        return false;
    }
    return true;
}
}  // namespace

bool Acquire(std::string* why) {
    auto& s = S();
    if (!s.tried) {
        s.tried = true;
        s.ok = Create(s);
    } else if (s.ok && !eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        s.why = "eglMakeCurrent failed: " + Hex(eglGetError());
        return false;
    }
    if (!s.ok && why) *why = s.why;
    return s.ok;
}

bool Available() { return Acquire(nullptr); }

}  // namespace kemudi::offscreen
