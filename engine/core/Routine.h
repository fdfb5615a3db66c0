#pragma once
// Routines: sequences written as C++20 coroutines that wait for frames or time.
//   Routine Blink() { while (on) { Toggle(); co_await Seconds(0.3f); } }
// A routine belongs to the component that started it and stops with its object.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace kemudi {

struct NextFrame {};  // resume in the next frame's routine phase
struct Seconds {
    float value;
};  // scaled game time
struct RealSeconds {
    float value;
};                     // unscaled real time
struct EndOfFrame {};  // after rendering, at the end of this frame
struct FixedStep {};   // after the next physics step
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

using RoutineHandle = std::uint64_t;

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Until, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;        // time to resume for Seconds / RealSeconds
        std::int64_t frame = 0;  // frame in which it suspended (NextFrame)
        std::function<bool()> condition;
        std::shared_ptr<bool> childDone;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        class Component* owner = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(Seconds s);
        std::suspend_always await_transform(RealSeconds s);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(FixedStep);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        // Waiting on another routine starts it under the same owner and resumes when it ends.
        std::suspend_always await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_{};
};

}  // namespace kemudi
