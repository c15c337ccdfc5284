/*
 * Drives a coroutine scheduler by hand, one made-up frame at a time, and checks on which frame
 * each routine goes on. Starting a routine runs its body at once up to its first suspension; from
 * there it moves only inside tick(), after the clock has advanced. The routines leave their traces
 * in logs, counters and flags owned by the test, which are compared with the expected frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"

using namespace vz::platform;

namespace {

// Time is static state shared by all tests in the program, so it is reset at both ends; after that
// the first frame() is frame 1.
struct Clock {
    RoutineScheduler sched;
    Clock() { Time::reset(); }
    ~Clock() { Time::reset(); }
    void frame(float dt = 1.0f / 60) {
        // Time advances before the tick, so a resumed routine reads the new frame's number.
        Time::beginFrame(dt);
        sched.tick();
    }
};

Routine record(std::vector<std::string>& log) {
    log.push_back("start@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    log.push_back("next@" + std::to_string(Time::frameCount()));
    // Counted from the frame it is reached on: awaited at frame 2, it resumes at 2 + 3 = 5.
    co_await WaitFrames{3};
    log.push_back("three@" + std::to_string(Time::frameCount()));
}

Routine inner(std::vector<std::string>& log) {
    log.push_back("inner-start@" + std::to_string(Time::frameCount()));
    co_await WaitFrames{2};
    log.push_back("inner-end@" + std::to_string(Time::frameCount()));
}

Routine instant(std::vector<std::string>& log) {
    log.push_back("instant");
    co_return;
}

Routine outer(std::vector<std::string>& log) {
    // A routine that finishes without suspending costs its caller no frame: both log lines belong
    // to frame 1.
    co_await instant(log);
    log.push_back("after-instant@" + std::to_string(Time::frameCount()));
    co_await inner(log);
    log.push_back("outer-end@" + std::to_string(Time::frameCount()));
}

}  // namespace

TEST(Routine, RunsSynchronouslyToFirstSuspensionThenCountsFrames) {
    Clock c;
    std::vector<std::string> log;
    c.frame();  // frame 1
    RoutineId id = c.sched.start(nullptr, record(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start@1"}));
    for (int i = 0; i < 6; ++i) c.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "next@2", "three@5"}));
    EXPECT_FALSE(c.sched.isRunning(id));
}

TEST(Routine, NestedRoutineRunsToCompletionBeforeCallerGoesOn) {
    Clock c;
    std::vector<std::string> log;
    c.frame();
    c.sched.start(nullptr, outer(log));
    for (int i = 0; i < 4; ++i) c.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"instant", "after-instant@1", "inner-start@1", "inner-end@3",
                                             "outer-end@3"}));
}

TEST(Routine, SecondsFollowScaledTimeAndFreezeAtScaleZero) {
    Clock c;
    bool done = false;
    // The captures live in the closure, not in the coroutine frame, so the lambda needs a name
    // that outlives its last resumption.
    auto r = [&]() -> Routine {
        co_await WaitSeconds{0.5};
        done = true;
    };
    c.frame(0.1f);
    c.sched.start(nullptr, r());
    Time::setTimeScale(0);
    for (int i = 0; i < 20; ++i) c.frame(0.1f);
    EXPECT_FALSE(done);
    Time::setTimeScale(1);
    // Four frames give 0.4 s of the 0.5 s asked for; the fifth completes it. The twenty frames at
    // scale zero add nothing.
    for (int i = 0; i < 4; ++i) c.frame(0.1f);
    EXPECT_FALSE(done);
    c.frame(0.1f);
    EXPECT_TRUE(done);
}

TEST(Routine, UntilIsPolledFromTheNextFrame) {
    Clock c;
    int polls = 0;
    bool flag = true, done = false;
    auto r = [&]() -> Routine {
        co_await WaitUntil{[&] {
            ++polls;
            return flag;
        }};
        done = true;
    };
    c.frame();
    c.sched.start(nullptr, r());
    // The flag is already true, yet start() does not ask the condition.
    EXPECT_EQ(polls, 0);
    EXPECT_FALSE(done);
    c.frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(polls, 1);
}

TEST(Routine, StoppingAnOwnerEndsItsRoutinesAndNestedOnes) {
    Clock c;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    auto nested = [&](int& n) -> Routine { co_await loop(n); };
    c.frame();
    c.sched.start(&ownerA, nested(a));
    c.sched.start(&ownerB, loop(b));
    c.frame();
    c.sched.stopAll(&ownerA);
    c.frame();
    c.frame();
    // Both counters are 1 after start and 2 after the next frame. Only the second loop sees the
    // last two frames, ending at 4.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c.sched.countOf(&ownerA), 0u);
    EXPECT_EQ(c.sched.countOf(&ownerB), 1u);
}

TEST(Routine, ARoutineMayStopItselfAndStartOthers) {
    Clock c;
    std::vector<std::string> log;
    RoutineId self = 0;
    auto r = [&]() -> Routine {
        co_await NextFrame{};
        c.sched.start(nullptr, record(log));
        // self is set by now, because this line runs a frame after start() returned. The body
        // still reaches its next co_await, but is not resumed from it.
        c.sched.stop(self);
        co_await NextFrame{};
        log.push_back("never");
    };
    c.frame();
    self = c.sched.start(nullptr, r());
    for (int i = 0; i < 8; ++i) c.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"start@2", "next@3", "three@6"}));
}
