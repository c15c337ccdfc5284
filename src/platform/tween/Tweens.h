#pragma once
// Creates tweens and advances them once per frame by the frame clock (scaled time unless a
// tween asks for unscaled). A new tween plays at once; its first step comes with the next
// update. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/ValueTween.h"

namespace vz::platform {

class Tweens {
public:
    // A tween of any value with a getter and a setter (float, Vec2, Vec3, Color).
    template <class T>
    static Tween to(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
        auto core = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end);
        core->duration = duration < 0 ? 0 : duration;
        add(core);
        return Tween(core);
    }
    // Fades the alpha of a colour reached through a getter and a setter.
    static Tween fadeAlpha(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                           float duration);
    static Sequence sequence();
    // Calls `fn` after `seconds` of scaled time.
    static Tween delayedCall(float seconds, std::function<void()> fn);

    // Advances every tween by this frame's time (Time::deltaTime / unscaledDeltaTime).
    static void update();
    static void update(float scaledDt, float unscaledDt);

    // Kills every tween with this target; returns how many.
    static int killAll(const void* target, bool complete = false);
    static bool isTweening(const void* target);
    // Top-level tweens alive.
    static size_t count();
    // Drops every tween without callbacks (tests, a new app instance).
    static void clear();

    static void add(std::shared_ptr<TweenCore> core);

private:
    static std::vector<std::shared_ptr<TweenCore>>& list();
};

}  // namespace vz::platform
