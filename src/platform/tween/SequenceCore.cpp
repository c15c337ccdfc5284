/*
 * Drives child tweens and callbacks from one clock: inserting fixes each item's time and extends
 * the sequence, and apply turns eased progress into a time and sends each child to its own local
 * time. items_ stays in insertion order, not time order, and callbacks due in the same step fire
 * in that order. When the loop changes, items are finished and rewound first, except in a yoyo.
 */
#include "platform/tween/SequenceCore.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace vz::platform {

void SequenceCore::insert(double at, std::shared_ptr<TweenCore> child) {
    // A refused child leaves the cursor, last start and duration as they were, so the next append
    // takes the place it would have had.
    if (!child || child.get() == this) return;
    if (child->nested || child->started) {
        Log::warning("Tween: a tween already nested or started cannot join a sequence");
        return;
    }
    if (child->loops < 0) {
        Log::warning("Tween: a tween looping forever plays one loop inside a sequence");
        child->loops = 1;
    }
    child->nested = true;
    Item item;
    item.at = at;
    item.span = child->totalSpan();
    item.tween = std::move(child);
    lastStart_ = at;
    // The cursor does not move back: joining a 0.4 s tween to a 1 s tween at 0 leaves it at 1, so
    // the next append waits for the longer one.
    cursor_ = std::max(cursor_, at + item.span);
    duration = static_cast<float>(std::max<double>(duration, at + item.span));
    items_.push_back(std::move(item));
}

void SequenceCore::insertCallback(double at, std::function<void()> fn) {
    Item item;
    item.at = at;
    item.callback = std::move(fn);
    lastStart_ = at;
    cursor_ = std::max(cursor_, at);
    duration = static_cast<float>(std::max<double>(duration, at));
    items_.push_back(std::move(item));
}

void SequenceCore::startup() {
    duration = static_cast<float>(std::max<double>(duration, cursor_));
    lastLoop_ = 0;
}

void SequenceCore::rewindItems() {
    // Later items first, so that items sharing a target end on the earliest start value.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // A child that has not started has no progress to undo. Callbacks just have their mark
        // cleared, which lets them fire again.
        if (it->tween && it->tween->started) {
            it->tween->goTo(0);
            it->tween->rewind();
        }
        it->fired = false;
    }
}

void SequenceCore::rewind() {
    TweenCore::rewind();
    rewindItems();
}

void SequenceCore::apply(int loop, float eased) {
    if (loop != lastLoop_) {
        // A yoyo skips this block, as its children run back from where they stand. Their callbacks
        // also keep the fired mark, so they do not fire again on the way back.
        if (loopType != LoopType::Yoyo) {
            // The previous loop ends before the next one starts over.
            for (auto& item : items_) {
                if (killed) return;
                if (item.tween && !item.tween->completed && !item.tween->killed) {
                    // goTo counts from after the child's delay, while the span includes it: with a
                    // span of 1.2 and a delay of 0.2, the end is at 1.0.
                    item.tween->goTo(item.span - item.tween->delay);
                } else if (!item.tween && !item.fired) {
                    item.fired = true;
                    if (item.callback) item.callback();
                }
            }
            rewindItems();
        }
        lastLoop_ = loop;
    }
    const double t = static_cast<double>(eased) * duration;
    for (auto& item : items_) {
        if (killed) return;  // a callback killed the sequence
        const double local = t - item.at;
        if (!item.tween) {
            if (local >= 0 && !item.fired) {
                item.fired = true;
                if (item.callback) item.callback();
            }
            continue;
        }
        TweenCore& tw = *item.tween;
        if (tw.killed) continue;
        if (tw.alive && !tw.alive()) {
            tw.killNow();
            continue;
        }
        // Capping at the span lands a late step on the child's exact end. With at = 0.5, span 1
        // and delay 0.2, t = 2 gives min(1.5, 1) - 0.2 = 0.8, while t = 0.6 gives -0.1, still
        // inside the delay.
        const double inner = std::min(local, item.span) - tw.delay;
        if (inner < 0) {
            if (tw.started) tw.goTo(0);  // running backwards past its start
            continue;
        }
        // A finished child is left alone while time stays past its end, so it is not driven to its
        // end again at each step.
        if (tw.completed && local >= item.span) continue;
        if (tw.completed) tw.completed = false;  // re-entered by a yoyo
        tw.goTo(inner);
    }
}

}  // namespace vz::platform
