/*
 * Drives a Runtime one 1/60 s frame at a time. Frame queues a callback on the InputFeed service,
 * which runs it against the runtime's input state at InputPoll, in the order queued. Down, Move
 * and Up each spend one frame, so a Tap takes two, with the press and the release seen in separate
 * frames. Draw builds a fresh list from the compositor and does not advance time.
 */
#pragma once
// A headless runtime with a screen and a way to feed this frame's input.
#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"

namespace kemudi::test {

// Input has to arrive after the frame has cleared last frame's events.
class InputFeed : public Service {
public:
    std::vector<std::function<void(InputState&)>> next;
    void InputPoll() override {
        // The queue is emptied before the callbacks run, so one that queues another leaves it for
        // the next poll.
        auto todo = std::move(next);
        next.clear();
        for (auto& f : todo) f(Runtime::Current().Input());
    }
};

struct UiWorld {
    Runtime rt;
    explicit UiWorld(int w = 1280, int h = 720) {
        Log::SetConsole(false);
        SetScreen(w, h);
        rt.Get<InputFeed>();
    }
    void SetScreen(int w, int h) { rt.Get<UiCompositor>().SetScreen({w, h}); }
    void Frame(std::function<void(InputState&)> f = {}) {
        if (f) rt.Get<InputFeed>().next.push_back(std::move(f));
        rt.Frame(1.0f / 60.0f);
    }
    void Down(int finger, Vec2 p) {
        Frame([=](InputState& in) { in.TouchDown(finger, p); });
    }
    void Move(int finger, Vec2 p) {
        Frame([=](InputState& in) { in.TouchMove(finger, p); });
    }
    void Up(int finger) {
        Frame([=](InputState& in) { in.TouchUp(finger); });
    }
    void Tap(Vec2 p) {
        Down(0, p);
        Up(0);
    }
    UiDrawList Draw() {
        UiDrawList list;
        rt.Get<UiCompositor>().Build(list);
        return list;
    }
    EventSystem& Events() { return EventSystem::Current(); }
};

}  // namespace kemudi::test
