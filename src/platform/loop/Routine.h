#pragma once
// Multi-frame routines as C++20 coroutines, resumed once per frame by a RoutineScheduler.
//
//   Routine fade() {
//       co_await NextFrame{};            // resumes in the next frame
//       co_await WaitFrames{3};          // resumes 3 frames later
//       co_await WaitSeconds{0.5};       // scaled time; never resumes while the time scale is 0
//       co_await WaitUntil{[&] { return ready; }};  // polled from the next frame on
//       co_await otherRoutine();         // nested: runs to completion, then this one goes on
//   }
//
// Starting a routine runs it synchronously up to its first suspension. A nested routine that
// finishes lets its caller go on in the same frame. Main thread only.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/loop/Coroutine.h"

namespace vz::platform {

class Routine {
public:
    struct promise_type;
    using Handle = co::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frames, Seconds, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        int64_t suspendFrame = 0;
        int64_t frames = 0;
        double untilTime = 0;
        std::function<bool()> predicate;
        Handle child;  // not owned: the awaiter in this coroutine's frame owns it

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})), begun_(std::exchange(o.begun_, false)) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs the routine up to its first suspension (once).
    void begin();
    // Resumes the routine if what it waits for has come; true once it has finished.
    bool step();

    static bool stepHandle(Handle h);
    Handle handle() const { return h_; }

private:
    Handle h_;
    bool begun_ = false;
};

// Awaiting a routine runs it as a nested routine.
struct RoutineAwaiter {
    Routine child;
    bool await_ready();
    bool await_suspend(Routine::Handle parent);
    void await_resume() {}
};
inline RoutineAwaiter operator co_await(Routine&& r) { return RoutineAwaiter{std::move(r)}; }

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes `count` frames later (0: does not suspend).
struct WaitFrames {
    int64_t count;
    bool await_ready() const noexcept { return count <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame at which scaled time has advanced by `seconds`.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first later frame at which `predicate` holds.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace vz::platform
