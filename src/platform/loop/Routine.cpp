/*
 * Moves coroutines from one wait to the next. An awaiter's await_suspend() records in the promise
 * what the routine waits for; stepHandle() later tests that record against Time and resumes the
 * coroutine once it is met. Nested routines form a chain of child handles that stepHandle() walks
 * from the outermost one, so only that one needs stepping.
 */
#include "platform/loop/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/loop/Time.h"

namespace vz::platform {

void Routine::promise_type::unhandled_exception() {
    // Exceptions are not control flow here: a throwing routine is a bug, reported and ended.
    try {
        // Rethrown so that the catch clauses can tell the exception's type.
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
        begun_ = std::exchange(o.begun_, false);
    }
    return *this;
}

Routine::~Routine() {
    // Destroying the frame also destroys an awaiter held in it, and with that a nested routine
    // still waiting.
    if (h_) h_.destroy();
}

void Routine::begin() {
    if (!h_ || begun_) return;
    begun_ = true;
    h_.promise().wait = WaitKind::None;
    h_.resume();
}

bool Routine::step() {
    if (!h_) return true;
    if (!begun_) {
        begin();
        return h_.done();
    }
    return stepHandle(h_);
}

bool Routine::stepHandle(Handle h) {
    if (h.done()) return true;
    auto& p = h.promise();
    const int64_t frame = Time::frameCount();
    bool resume = false;
    switch (p.wait) {
        case WaitKind::None:
            resume = true;
            break;
        case WaitKind::Frames:
            // Suspended in frame 10 with frames at 3, this holds from frame 13 on.
            resume = frame >= p.suspendFrame + p.frames;
            break;
        case WaitKind::Seconds:
            // The frame test keeps even a zero wait from ending in the frame it began.
            resume = frame > p.suspendFrame && Time::time() + 1e-9 >= p.untilTime;
            break;
        case WaitKind::Until:
            resume = frame > p.suspendFrame && (!p.predicate || p.predicate());
            break;
        case WaitKind::Child:
            // A child ended by an exception counts as done too, so its parent goes on.
            if (!p.child || stepHandle(p.child)) {
                p.child = {};
                resume = true;
            }
            break;
    }
    if (!resume) return false;
    // Cleared before the resume, because the routine may record its next wait during it.
    p.wait = WaitKind::None;
    p.predicate = nullptr;
    h.resume();
    return h.done();
}

bool RoutineAwaiter::await_ready() {
    child.begin();
    // A child that finished within begin() never suspends its parent.
    return child.done();
}

bool RoutineAwaiter::await_suspend(Routine::Handle parent) {
    auto& p = parent.promise();
    p.wait = Routine::WaitKind::Child;
    p.child = child.handle();
    p.suspendFrame = Time::frameCount();
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frames;
    p.frames = 1;
    p.suspendFrame = Time::frameCount();
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frames;
    p.frames = count;
    p.suspendFrame = Time::frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Seconds;
    p.suspendFrame = Time::frameCount();
    p.untilTime = Time::time() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Until;
    p.predicate = std::move(predicate);
    p.suspendFrame = Time::frameCount();
}

}  // namespace vz::platform
