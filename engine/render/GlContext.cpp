/*
 * Opens one EGL display and lazily creates up to two contexts on it, one for desktop GL and one
 * for GLES, then makes the requested one current without a surface. Each of these steps runs at
 * most once per process: its outcome and failure reason are kept in function-local statics, so
 * later calls repeat the stored answer instead of trying again. Making a context current is not
 * remembered that way and is attempted whenever another context, or none, is current.
 */
#include "engine/render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace kemudi::offscreen {
namespace {
// One per API, so a failed GLES context does not affect the desktop one; both depend on the shared
// Display.
struct State {
    bool tried = false;
    bool ok = false;
    std::string why;
    EGLContext context = EGL_NO_CONTEXT;
};
struct Display {
    bool tried = false;
    bool ok = false;
    std::string why;
    EGLDisplay display = EGL_NO_DISPLAY;
};
State& S(bool gles) {
    static State desktop, es;
    return gles ? es : desktop;
}
Display& D() {
    static Display d;
    return d;
}

// EGL error codes are usually listed in hex: 12289 becomes "0x3001".
std::string Hex(EGLint e) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(e));
    return buf;
}

bool OpenDisplay(Display& d) {
    // The core eglGetPlatformDisplay needs EGL 1.5 through epoxy's checks and aborts
    // here; the extension entry point works on Mesa.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        d.why = "EGL has no surfaceless platform";
        return false;
    }
    d.display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
        d.why = "eglInitialize failed: " + Hex(eglGetError());
        return false;
    }
    return true;
}

bool Create(State& s, EGLDisplay display, bool gles) {
    // eglCreateContext makes a context for the API bound at that moment, so the bind has to come
    // first.
    if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        s.why = gles ? "EGL cannot bind GLES" : "EGL cannot bind desktop GL";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                EGL_NONE};
    // When no config matches, the context is requested without one. It is only ever made current
    // with no surface, so there is no surface format it must agree with.
    s.context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                 gles ? esAttribs : desktopAttribs);
    if (s.context == EGL_NO_CONTEXT) {
        s.why = "eglCreateContext failed: " + Hex(eglGetError());
        return false;
    }
    return true;
}
}  // namespace

bool Acquire(std::string* why, bool gles) {
    auto& d = D();
    if (!d.tried) {
        // Set before the attempt, so a failure also counts as tried.
        d.tried = true;
        d.ok = OpenDisplay(d);
    }
    if (!d.ok) {
        if (why) *why = d.why;
        return false;
    }
    auto& s = S(gles);
    if (!s.tried) {
        s.tried = true;
        s.ok = Create(s, d.display, gles);
    }
    if (!s.ok) {
        if (why) *why = s.why;
        return false;
    }
    if (eglGetCurrentContext() == s.context) return true;
    // The bound API is per-thread state and may still be the other one's from an earlier call.
    eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        if (why) *why = "eglMakeCurrent failed: " + Hex(eglGetError());
        return false;
    }
    return true;
}

// Has the side effect of Acquire: on success the desktop context is left current.
bool Available() { return Acquire(nullptr); }

}  // namespace kemudi::offscreen
