/*
 * Turns each co_await in a routine into a note on its promise saying what it waits for, and then
 * suspends. The runtime takes over from there, and a child routine is handed to it under the same
 * owner. Routine itself only owns the coroutine frame until Release gives it away.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace kemudi {

using P = Routine::promise_type;

// Returning from here leads to the final suspend point, which sets done, so a routine waiting on
// this one sees it end after a failure too.
void P::unhandled_exception() {
    // No exception may cross a component boundary: log it and end the routine.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed");
    }
}

std::suspend_always P::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    frame = Time::FrameCount();
    return {};
}
std::suspend_always P::await_transform(Seconds s) {
    wait = WaitKind::Seconds;
    // A point in scaled time: at 10.0 elapsed, Seconds(0.3f) waits for 10.3.
    until = Runtime::Current().clock.elapsed + s.value;
    frame = Time::FrameCount();
    return {};
}
std::suspend_always P::await_transform(RealSeconds s) {
    wait = WaitKind::RealSeconds;
    until = Runtime::Current().clock.real + s.value;
    frame = Time::FrameCount();
    return {};
}
std::suspend_always P::await_transform(EndOfFrame) {
    wait = WaitKind::EndOfFrame;
    return {};
}
std::suspend_always P::await_transform(FixedStep) {
    wait = WaitKind::FixedStep;
    return {};
}
std::suspend_always P::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    condition = std::move(w.condition);
    return {};
}
std::suspend_always P::await_transform(WaitWhile w) {
    wait = WaitKind::Until;
    // Turned round into an Until wait, so one wait kind serves both.
    condition = [c = std::move(w.condition)] { return !c(); };
    return {};
}
std::suspend_always P::await_transform(Routine child) {
    // Release keeps the child's destructor from destroying the frame being handed over. The done
    // flag is shared, so it can still be read once that frame is gone.
    auto h = child.Release();
    wait = WaitKind::Child;
    childDone = h.promise().done;
    if (owner)
        Runtime::Current().StartRoutine(*owner, h);
    else
        h.destroy();
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far has no other owner and would leak.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

}  // namespace kemudi
