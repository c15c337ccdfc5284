#pragma once
// State and timing of one tween or sequence. Users hold a Tween handle; the Tweens manager
// advances top-level cores once per frame, a sequence advances the cores nested in it.
// Main thread only.
#include <functional>
#include <memory>

#include "platform/tween/Easing.h"

namespace vz::platform {

enum class LoopType {
    Restart,      // every loop runs from the start value to the end value
    Yoyo,         // odd loops run backwards
    Incremental,  // every loop goes on from where the previous one ended (value tweens)
};

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings; change them before the tween starts (and before appending it to a sequence).
    float duration = 0;  // seconds of one loop
    float delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Easing::defaultEase();
    bool unscaled = false;  // driven by unscaled frame time
    bool relative = false;  // value tweens: the end value is an offset from the start value
    const void* target = nullptr;
    // When set and false, the tween is killed before it touches its target again.
    std::function<bool()> alive;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    bool killed = false;
    bool paused = false;
    bool completed = false;
    bool started = false;
    bool nested = false;  // driven by a sequence
    double position = 0;  // seconds since play, delay included (top-level tweens)

    bool isActive() const { return !killed && !completed; }
    // Delay plus every loop; a negative value for a tween that loops forever.
    double totalSpan() const;
    // Advances a top-level tween by its frame time.
    void advance(float scaledDt, float unscaledDt);
    // Puts the tween at time t after its delay and applies it; fires start, update, step and
    // completion callbacks as it goes.
    void goTo(double t);
    // Jumps to the end (of the current loop when looping forever), fires onComplete, then dies.
    void completeNow();
    // Dies where it is; onKill fires (once).
    void killNow();
    // Back to "not reached yet" (a sequence rewinding for its next loop).
    virtual void rewind();

protected:
    // Captures start values when the tween is first reached.
    virtual void startup() {}
    // Applies loop number `loop` at eased progress `eased` (0..1 for most curves).
    virtual void apply(int loop, float eased) = 0;

private:
    void finish();
    int loopsDone_ = 0;
};

}  // namespace vz::platform
