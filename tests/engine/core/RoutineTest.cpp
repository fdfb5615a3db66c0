/*
 * Drives coroutine routines on a Behaviour through a Runtime whose frames are stepped by hand.
 * Each routine appends a marker to the component's log when it resumes, some with the frame
 * number, so comparing the log shows both the order and the timing of the waits. The tests also
 * cover how routines end: by handle, by deactivating their object or by destroying it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace kemudi;

namespace {
class Blinker : public Behaviour {
public:
    std::vector<std::string> log;
    Routine Frames() {
        log.push_back("f0");
        co_await NextFrame{};
        log.push_back("f1");
        co_await NextFrame{};
        log.push_back("f2");
    }
    Routine Timed(float s) {
        co_await Seconds{s};
        log.push_back("seconds@" + std::to_string(Time::FrameCount()));
    }
    Routine Real(float s) {
        co_await RealSeconds{s};
        log.push_back("real@" + std::to_string(Time::FrameCount()));
    }
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
    // Goes through two different resume points, and the second marker records whether the code
    // really runs inside a physics step.
    Routine EndOfFrameThenFixed() {
        co_await EndOfFrame{};
        log.push_back("eof@" + std::to_string(Time::FrameCount()));
        co_await FixedStep{};
        log.push_back(std::string("fixed:") + (Time::InFixedStep() ? "in" : "out"));
    }
    Routine Parent() {
        log.push_back("parent");
        // Waiting on another routine holds this one until that one has finished, including its own
        // frame waits.
        co_await Frames();
        log.push_back("parent-after");
    }
    Routine DeactivatesItself() {
        log.push_back("before");
        // Runs while the routine itself is executing, so the stop must cope with a routine that
        // has not yet reached its next wait.
        gameObject().SetActive(false);
        co_await NextFrame{};
        log.push_back("after");  // never: the routine stopped with its object
    }
};

struct RoutineFixture : ::testing::Test {
    // Declared before b because the object is created in this runtime, which must already exist.
    Runtime rt;
    Blinker& b = GameObject::Create("B").AddComponent<Blinker>();
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(RoutineFixture, NextFrameResumesOncePerFrame) {
    b.StartRoutine(b.Frames());
    EXPECT_EQ(b.log, (V{"f0"}));  // runs to its first wait at once
    rt.Frame(0.016f);
    EXPECT_EQ(b.log, (V{"f0", "f1"}));
    rt.Frame(0.016f);
    rt.Frame(0.016f);
    EXPECT_EQ(b.log, (V{"f0", "f1", "f2"}));
}

TEST_F(RoutineFixture, ScaledAndRealSecondsDifferUnderTimeScale) {
    Time::SetTimeScale(0.5f);
    b.StartRoutine(b.Timed(0.1f));
    b.StartRoutine(b.Real(0.1f));
    // At scale 0.5 each 0.02 s frame adds 0.01 s of scaled time, so 0.1 s takes 5 frames in real
    // time and 10 in scaled time.
    rt.Frames(10, 0.02f);  // 0.2 s real, 0.1 s scaled
    EXPECT_EQ(b.log, (V{"real@5", "seconds@10"}));
}

TEST_F(RoutineFixture, EndOfFrameAndFixedStepWaits) {
    b.StartRoutine(b.EndOfFrameThenFixed());
    rt.Frame(0.0f);
    EXPECT_EQ(b.log, (V{"eof@1"}));
    rt.Frame(0.0f);  // no physics step in a zero frame
    EXPECT_EQ(b.log.size(), 1u);
    rt.Frame(0.02f);
    EXPECT_EQ(b.log, (V{"eof@1", "fixed:in"}));
}

TEST_F(RoutineFixture, WaitingOnAChildRoutine) {
    b.StartRoutine(b.Parent());
    rt.Frames(4, 0.016f);
    EXPECT_EQ(b.log, (V{"parent", "f0", "f1", "f2", "parent-after"}));
}

TEST_F(RoutineFixture, StopsWithItsObjectButNotWhenOnlyDisabled) {
    b.StartRoutine(b.Forever());
    rt.Frame(0.016f);
    b.SetEnabled(false);
    rt.Frame(0.016f);
    // One tick comes from the start and one from each of the two frames, the second of them run
    // while disabled.
    EXPECT_EQ(b.log.size(), 3u);  // disabling keeps routines running
    b.gameObject().SetActive(false);
    rt.Frames(3, 0.016f);
    EXPECT_EQ(b.log.size(), 3u);  // deactivation stops them
    b.gameObject().SetActive(true);
    rt.Frames(3, 0.016f);
    EXPECT_EQ(b.log.size(), 3u);  // and they stay stopped
}

TEST_F(RoutineFixture, StoppedByHandleOrWithTheObject) {
    auto h = b.StartRoutine(b.Forever());
    rt.Frame(0.016f);
    b.StopRoutine(h);
    rt.Frames(2, 0.016f);
    // The start and the first frame gave two ticks; the frames after the stop add none.
    EXPECT_EQ(b.log.size(), 2u);
    b.StartRoutine(b.Forever());
    // The log belongs to the component being destroyed, so nothing reads b after this. The test
    // passes if the remaining frames run without touching the dead routine.
    Destroy(b.gameObject());
    rt.Frames(3, 0.016f);  // a timed step never runs after its object is gone
}

TEST_F(RoutineFixture, RoutineThatDeactivatesItsOwnObject) {
    b.StartRoutine(b.DeactivatesItself());
    rt.Frames(3, 0.016f);
    EXPECT_EQ(b.log, (V{"before"}));
}
