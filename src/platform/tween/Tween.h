#pragma once
// Handle of a running tween (or sequence). Copies refer to the same tween; an empty handle
// refers to none. Setters return the handle so calls chain:
//   Tweens::to<float>(get, set, 1.f, 0.3f).setEase(Ease::Flash).onComplete([] { ... });
#include <functional>
#include <memory>

#include "platform/tween/TweenCore.h"

namespace vz::platform {

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

    bool valid() const { return static_cast<bool>(core_); }
    // Not killed and not completed.
    bool isActive() const { return core_ && core_->isActive(); }
    bool isPlaying() const { return isActive() && !core_->paused; }
    bool isComplete() const { return core_ && core_->completed; }

    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    // count -1 loops forever.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    Tween& setRelative(bool relative = true);
    Tween& setUnscaled(bool unscaled = true);
    // Groups the tween under an owner for Tweens::killAll / isTweening.
    Tween& setTarget(const void* target);
    // The tween dies quietly as soon as `alive` returns false (its target was destroyed).
    Tween& setAlive(std::function<bool()> alive);
    Tween& onStart(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    Tween& onStepComplete(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);
    Tween& onKill(std::function<void()> fn);

    // Stops the tween; with `complete` it first jumps to its end and fires onComplete.
    void kill(bool complete = false);
    void complete() { kill(true); }
    void pause();
    void play();

    // Seconds of one loop, and seconds played so far (delay included).
    float duration() const { return core_ ? core_->duration : 0; }
    double elapsed() const { return core_ ? core_->position : 0; }
    const std::shared_ptr<TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<TweenCore> core_;
};

}  // namespace vz::platform
