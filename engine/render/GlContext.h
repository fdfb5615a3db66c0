#pragma once
// Offscreen contexts through EGL on Mesa's surfaceless platform: no display, no window.
// One desktop GL 3.3 core context serves the whole process (making one costs a few
// hundred milliseconds), and on request one GLES 3.0 context, the phone's API, so the
// same renderer can be checked against it.
#include <string>

namespace kemudi::offscreen {

// Makes the process's offscreen context current, creating it on first use. False (with
// the reason in `why`) when EGL cannot give one.
bool Acquire(std::string* why = nullptr, bool gles = false);
bool Available();

}  // namespace kemudi::offscreen
