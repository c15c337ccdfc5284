#pragma once
// A tween of one value reached through a getter and a setter (a position, a scale, a colour,
// an alpha, a camera size...). The start value is read when the tween is first reached.
#include <functional>
#include <utility>

#include "platform/core/Math.h"
#include "platform/tween/TweenCore.h"

namespace vz::platform {

namespace tweenmath {
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline float add(float a, float b) { return a + b; }
inline Vec2 add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 add(Vec3 a, Vec3 b) { return a + b; }
inline Color add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
}  // namespace tweenmath

template <class T>
class ValueTween : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}

    T startValue() const { return start_; }
    T endValue() const { return to_; }

protected:
    void startup() override {
        start_ = get_();
        to_ = relative ? tweenmath::add(start_, end_) : end_;
    }
    void apply(int loop, float eased) override {
        const float k = loopType == LoopType::Incremental ? static_cast<float>(loop) + eased : eased;
        set_(tweenmath::lerp(start_, to_, k));
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T end_;
    T start_{};
    T to_{};
};

}  // namespace vz::platform
