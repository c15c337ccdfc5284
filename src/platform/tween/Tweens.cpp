/*
 * Holds the top-level tweens, advances them once per update and drops the dead ones. Callbacks run
 * inside that pass and may create tweens, so add diverts those to g_pending while g_updating is
 * set, and update merges them afterwards. A killed tween stays listed until the pass ends, which
 * is why the queries test isActive and look at both vectors.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>

#include "platform/loop/Time.h"

namespace vz::platform {
namespace {

// A tween of zero duration: the first step that reaches its delay applies it once and finishes it.
// Completing it early runs the function too; killing it does not.
class CallbackTween : public TweenCore {
public:
    explicit CallbackTween(std::function<void()> fn) : fn_(std::move(fn)) {}

protected:
    void apply(int, float) override {
        if (fn_) {
            // Emptied before the call, so the function runs at most once.
            auto fn = std::move(fn_);
            fn_ = nullptr;
            fn();
        }
    }

private:
    std::function<void()> fn_;
};

bool g_updating = false;
std::vector<std::shared_ptr<TweenCore>> g_pending;

}  // namespace

std::vector<std::shared_ptr<TweenCore>>& Tweens::list() {
    static std::vector<std::shared_ptr<TweenCore>> tweens;
    return tweens;
}

void Tweens::add(std::shared_ptr<TweenCore> core) {
    if (g_updating)
        g_pending.push_back(std::move(core));
    else
        list().push_back(std::move(core));
}

Tween Tweens::fadeAlpha(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                        float duration) {
    auto getAlpha = [get] { return get().a; };
    // Reads the colour afresh at each step, so changes made to red, green or blue during the fade
    // survive.
    auto setAlpha = [get, set](float a) { set(get().withAlpha(a)); };
    return to<float>(getAlpha, setAlpha, alpha, duration);
}

Sequence Tweens::sequence() {
    auto core = std::make_shared<SequenceCore>();
    add(core);
    return Sequence(core);
}

Tween Tweens::delayedCall(float seconds, std::function<void()> fn) {
    auto core = std::make_shared<CallbackTween>(std::move(fn));
    core->delay = seconds < 0 ? 0 : seconds;
    core->ease = Ease::Linear;
    add(core);
    return Tween(core);
}

void Tweens::update() { update(Time::deltaTime(), Time::unscaledDeltaTime()); }

void Tweens::update(float scaledDt, float unscaledDt) {
    auto& tweens = list();
    g_updating = true;
    // The size is read again on each turn, so a callback that calls clear ends the loop.
    for (size_t i = 0; i < tweens.size(); ++i) {
        // Copy: a callback may kill or add tweens.
        auto core = tweens[i];
        if (core->nested) continue;
        core->advance(scaledDt, unscaledDt);
        if (core->completed && !core->killed) core->killNow();
    }
    g_updating = false;
    // A tween marked nested after it was added leaves too, since its sequence drives it from then
    // on.
    std::erase_if(tweens, [](const auto& c) { return c->killed || c->nested; });
    for (auto& c : g_pending) {
        if (!c->nested && !c->killed) tweens.push_back(std::move(c));
    }
    g_pending.clear();
}

int Tweens::killAll(const void* target, bool complete) {
    int n = 0;
    auto killIn = [&](std::vector<std::shared_ptr<TweenCore>>& v) {
        // Walks by index because completion and kill callbacks may add tweens to this vector,
        // which would invalidate iterators.
        for (size_t i = 0; i < v.size(); ++i) {
            auto core = v[i];
            if (core->target != target || core->nested || !core->isActive()) continue;
            if (complete)
                core->completeNow();
            else
                core->killNow();
            ++n;
        }
    };
    killIn(list());
    killIn(g_pending);
    return n;
}

bool Tweens::isTweening(const void* target) {
    auto has = [&](const std::vector<std::shared_ptr<TweenCore>>& v) {
        return std::any_of(v.begin(), v.end(),
                           [&](const auto& c) { return c->target == target && !c->nested && c->isActive(); });
    };
    return has(list()) || has(g_pending);
}

size_t Tweens::count() {
    auto alive = [](const std::vector<std::shared_ptr<TweenCore>>& v) {
        return static_cast<size_t>(
            std::count_if(v.begin(), v.end(), [](const auto& c) { return !c->nested && c->isActive(); }));
    };
    return alive(list()) + alive(g_pending);
}

void Tweens::clear() {
    // Setting the flag directly skips onKill, while a core still held elsewhere reads as inactive.
    for (auto& c : list()) c->killed = true;
    list().clear();
    g_pending.clear();
}

}  // namespace vz::platform
