#pragma once
// An offscreen GL 3.3 core context through EGL on Mesa's surfaceless platform: no
// display, no window. One context serves the whole process (making one costs a few
// hundred milliseconds); it is made current by Acquire().
#include <string>

namespace kemudi::offscreen {

// Makes the process's offscreen context current, creating it on first use. False (with
// the reason in `why`) when EGL cannot give one.
bool Acquire(std::string* why = nullptr);
bool Available();

}  // namespace kemudi::offscreen
