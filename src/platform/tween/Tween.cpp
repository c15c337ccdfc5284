/*
 * Passes chained settings and control calls on to the shared TweenCore; on an empty handle they do
 * nothing. Setters write the core's fields directly, so setting a callback replaces the one stored
 * before.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"

namespace vz::platform {

// Runs `stmt` if there is a core, then returns the handle for chaining. `stmt` may hold two
// assignments split by a semicolon, as in setLoops, but a comma outside parentheses would split
// the macro's argument.
#define VZ_TWEEN_SET(stmt) \
    if (core_) {           \
        stmt;              \
    }                      \
    return *this

Tween& Tween::setEase(Ease ease) { VZ_TWEEN_SET(core_->ease = ease); }
Tween& Tween::setDelay(float seconds) { VZ_TWEEN_SET(core_->delay = seconds < 0 ? 0 : seconds); }
// Any negative count is stored as -1. The type is written too, so a later setLoops(3) without one
// puts it back to Restart.
Tween& Tween::setLoops(int count, LoopType type) {
    VZ_TWEEN_SET(core_->loops = count < 0 ? -1 : count; core_->loopType = type);
}
Tween& Tween::setRelative(bool relative) { VZ_TWEEN_SET(core_->relative = relative); }
Tween& Tween::setUnscaled(bool unscaled) { VZ_TWEEN_SET(core_->unscaled = unscaled); }
Tween& Tween::setTarget(const void* target) { VZ_TWEEN_SET(core_->target = target); }
Tween& Tween::setAlive(std::function<bool()> alive) { VZ_TWEEN_SET(core_->alive = std::move(alive)); }
Tween& Tween::onStart(std::function<void()> fn) { VZ_TWEEN_SET(core_->onStart = std::move(fn)); }
Tween& Tween::onUpdate(std::function<void()> fn) { VZ_TWEEN_SET(core_->onUpdate = std::move(fn)); }
Tween& Tween::onStepComplete(std::function<void()> fn) {
    VZ_TWEEN_SET(core_->onStepComplete = std::move(fn));
}
Tween& Tween::onComplete(std::function<void()> fn) { VZ_TWEEN_SET(core_->onComplete = std::move(fn)); }
Tween& Tween::onKill(std::function<void()> fn) { VZ_TWEEN_SET(core_->onKill = std::move(fn)); }

#undef VZ_TWEEN_SET

void Tween::kill(bool complete) {
    // Killing a finished or already killed tween does nothing, so kill can be called twice.
    if (!core_ || !core_->isActive()) return;
    // A nested tween is driven by its sequence, so it is refused here and stays as it was, even
    // when completion was asked for.
    if (core_->nested) {
        Log::warning("Tween: a tween inside a sequence is killed with its sequence");
        return;
    }
    if (complete)
        core_->completeNow();
    else
        core_->killNow();
}

void Tween::pause() {
    // Sets a flag and leaves the position alone, so play() carries on from the same point.
    if (core_) core_->paused = true;
}

void Tween::play() {
    if (core_) core_->paused = false;
}

}  // namespace vz::platform
