/*
 * Turns elapsed seconds into a loop number and an eased fraction, and hands both to the virtual
 * apply. advance adds frame time to position and passes what lies beyond delay to goTo, which
 * fires the callbacks and ends in finish. finish only marks the tween completed; killing it is a
 * separate step, taken by completeNow itself or by the manager's update.
 */
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

namespace vz::platform {

double TweenCore::totalSpan() const {
    if (loops < 0) return -1;
    return delay + static_cast<double>(duration) * loops;
}

void TweenCore::advance(float scaledDt, float unscaledDt) {
    if (!isActive() || paused) return;
    if (alive && !alive()) {
        killNow();
        return;
    }
    position += unscaled ? unscaledDt : scaledDt;
    if (position < delay) return;
    goTo(position - delay);
}

void TweenCore::goTo(double t) {
    if (killed) return;
    if (!started) {
        started = true;
        startup();
        if (onStart) onStart();
    }
    // Zero loops play as one; -1 stays negative, so finished is never set for it.
    const int loopCount = loops == 0 ? 1 : loops;
    bool finished = false;
    int loop = 0;
    double frac = 1;
    if (duration <= 0) {
        loop = loopCount > 0 ? loopCount - 1 : 0;
        finished = loopCount > 0;
    } else {
        if (t < 0) t = 0;
        // With duration 2 and 3 loops, t = 5 gives loop 2 at 0.5. t = 6 gives loop 3, pulled back
        // below to loop 2 at 1, so the exact end is applied.
        loop = static_cast<int>(std::floor(t / duration));
        frac = (t - loop * static_cast<double>(duration)) / duration;
        if (loopCount > 0 && loop >= loopCount) {
            loop = loopCount - 1;
            frac = 1;
            finished = true;
        }
    }
    // A long frame can skip loops; each one passed still gets its step callback.
    for (; loopsDone_ < loop; ++loopsDone_) {
        if (onStepComplete) onStepComplete();
    }
    if (loop < loopsDone_) loopsDone_ = loop;  // went backwards (a yoyo sequence)
    float linear = static_cast<float>(frac);
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) linear = 1 - linear;
    apply(loop, Easing::evaluate(ease, linear));
    if (onUpdate) onUpdate();
    if (finished && !completed) {
        ++loopsDone_;
        if (onStepComplete) onStepComplete();
        finish();
    }
}

void TweenCore::finish() {
    completed = true;
    if (onComplete) onComplete();
}

void TweenCore::completeNow() {
    if (!isActive()) return;
    if (loops < 0) {
        // Forever: end the loop it is in.
        if (!started) {
            started = true;
            startup();
            if (onStart) onStart();
        }
        const int loop =
            duration > 0 ? static_cast<int>(std::floor(std::max(0.0, position - delay) / duration)) : 0;
        // An odd yoyo loop runs backwards, so its end is eased progress 0.
        const bool backwards = loopType == LoopType::Yoyo && (loop % 2) == 1;
        apply(loop, Easing::evaluate(ease, backwards ? 0.f : 1.f));
        if (onUpdate) onUpdate();
        finish();
    } else {
        goTo(static_cast<double>(duration) * (loops == 0 ? 1 : loops));
    }
    killNow();
}

void TweenCore::killNow() {
    if (killed) return;
    killed = true;
    if (onKill) {
        // Moved to a local so the function stays valid while it runs, even if it assigns onKill.
        auto fn = std::move(onKill);
        onKill = nullptr;
        fn();
    }
}

void TweenCore::rewind() {
    started = false;
    completed = false;
    loopsDone_ = 0;
}

}  // namespace vz::platform
