// The runtime's routines (coroutines resumed at their wait's phase of the frame) and
// timers (Invoke, InvokeRepeating and delayed destruction).
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/detail/RuntimeParts.h"

namespace kemudi {

// Runs coroutines and timers for components, each held in a heap entry that stays put while its
// list grows. A routine takes ownership of its coroutine handle and runs at once to its first
// wait; later ResumeRoutines calls, one per phase, continue it when its wait is met. Stopping or
// cancelling only marks or empties an entry, and the two sweeps erase such entries at their end,
// so callbacks can start or stop others during a sweep. Owner tokens reveal destroyed owners
// before a callback runs.
RoutineHandle Runtime::StartRoutine(Component& owner, Routine::Handle h) {
    if (!h) return 0;
    if (owner.destroyRequested_ || !owner.gameObject_->activeInHierarchy_) {
        // A routine cannot start on an inactive object.
        Log::Warning("routine not started: " + owner.gameObject_->name + " is inactive");
        h.destroy();
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = &owner;
    e->ownerToken = owner.Token();
    e->handle = h;
    h.promise().owner = &owner;
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    Resume(ref);
    return ref.id;
}

// Returns false once the coroutine has ended and its frame is freed. The running flag keeps
// StopRoutine from destroying a frame that is still executing: a routine that stops itself is only
// marked, and is destroyed here after it suspends.
bool Runtime::Resume(RoutineEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopped) {
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    return true;
}

void Runtime::StopRoutine(RoutineHandle id) {
    for (auto& e : routines_)
        if (e->id == id && e->handle) {
            e->stopped = true;
            if (!e->running) {
                e->handle.destroy();
                e->handle = {};
            }
        }
}

void Runtime::StopRoutines(Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner && e->handle) {
            e->stopped = true;
            if (!e->running) {
                e->handle.destroy();
                e->handle = {};
            }
        }
}

// The count is taken up front, so routines started during this pass are first looked at in the
// next one.
void Runtime::ResumeRoutines(WaitKind phase) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (!e.handle || e.running) continue;
        // The owner is gone, so the frame is freed without being resumed; its code could still
        // refer to the owner.
        if (e.ownerToken.expired()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::NextFrame:
                ready = phase == WaitKind::NextFrame && frameCount_ > p.frame;
                break;
            case WaitKind::Seconds:
                // The frame test holds the wait past frame p.frame even when its time is already
                // up. The tolerance absorbs rounding: with until at 1.0, an elapsed time of
                // 0.999995 is enough.
                ready = phase == WaitKind::NextFrame && frameCount_ > p.frame &&
                        clock.elapsed >= p.until - 1e-5;
                break;
            case WaitKind::RealSeconds:
                ready = phase == WaitKind::NextFrame && frameCount_ > p.frame &&
                        clock.real >= p.until - 1e-5;
                break;
            case WaitKind::Until:
                // Polled once per NextFrame phase with no frame test; an empty condition never
                // becomes ready.
                ready = phase == WaitKind::NextFrame && p.condition && p.condition();
                break;
            case WaitKind::Child:
                ready = phase == WaitKind::NextFrame && p.childDone && *p.childDone;
                break;
            case WaitKind::EndOfFrame: ready = phase == WaitKind::EndOfFrame; break;
            case WaitKind::FixedStep: ready = phase == WaitKind::FixedStep; break;
            case WaitKind::None: ready = phase == WaitKind::NextFrame; break;
        }
        if (ready) {
            // Cleared before resuming, so that a wait set by the resumed code is not overwritten.
            p.wait = WaitKind::None;
            Resume(e);
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& e) {
                                       return !e->handle && !e->running;
                                   }),
                    routines_.end());
}

// A negative delay counts as zero, and a repeat of zero or less makes the timer fire once.
std::uint64_t Runtime::AddTimer(Component& owner, std::function<void()> fn, float delay,
                                float repeat) {
    auto t = std::make_unique<TimerEntry>();
    t->id = nextTimerId_++;
    t->owner = &owner;
    t->token = owner.Token();
    t->fireAt = clock.elapsed + std::max(0.0f, delay);
    t->repeat = repeat;
    t->fn = std::move(fn);
    const auto id = t->id;
    timers_.push_back(std::move(t));
    return id;
}
void Runtime::CancelTimer(std::uint64_t id) {
    for (auto& t : timers_)
        if (t->id == id) t->cancelled = true;
}
void Runtime::CancelTimers(Component& owner) {
    for (auto& t : timers_)
        if (t->owner == &owner) t->cancelled = true;
}
bool Runtime::HasTimers(const Component& owner) const {
    for (auto& t : timers_)
        if (t->owner == &owner && !t->cancelled) return true;
    return false;
}

// Timers added by a callback wait for the next run, while one cancelled by an earlier callback is
// skipped in this one.
void Runtime::RunTimers() {
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        TimerEntry& t = *timers_[i];
        if (t.cancelled) continue;
        if (t.token.expired()) {
            t.cancelled = true;
            continue;
        }
        if (clock.elapsed + 1e-5 < t.fireAt) continue;
        if (!t.owner) {  // a delayed Destroy
            t.cancelled = true;
            RequestDestroy(*t.target, 0);
            continue;
        }
        // The next time counts from the due time, not from now, so repeats do not drift. A late
        // timer fires once per run: due at 1.0 with repeat 0.5 and elapsed 2.2, it moves to 1.5
        // and fires again on the next run.
        if (t.repeat > 0)
            t.fireAt += t.repeat;
        else
            t.cancelled = true;
        auto fn = t.fn;  // the callback may add timers (and so move the entries)
        fn();
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<TimerEntry>& t) { return t->cancelled; }),
                  timers_.end());
}

}  // namespace kemudi
