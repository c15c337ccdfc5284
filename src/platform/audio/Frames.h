#pragma once
// A count or position in sample frames at the engine rate. A strong type so seconds and frames
// never mix silently: conversions are spelled out (fromSeconds rounds to the nearest frame).
#include <cmath>
#include <compare>
#include <cstdint>

#include "platform/audio/AudioFormat.h"

namespace vz::platform {

class Frames {
public:
    constexpr Frames() = default;
    constexpr explicit Frames(int64_t count) : count_(count) {}

    static Frames fromSeconds(double seconds) {
        return Frames(static_cast<int64_t>(std::llround(seconds * AudioFormat::kSampleRate)));
    }
    constexpr int64_t count() const { return count_; }
    constexpr double seconds() const { return static_cast<double>(count_) / AudioFormat::kSampleRate; }

    constexpr Frames operator+(Frames o) const { return Frames(count_ + o.count_); }
    constexpr Frames operator-(Frames o) const { return Frames(count_ - o.count_); }
    constexpr Frames operator*(int64_t k) const { return Frames(count_ * k); }
    constexpr Frames& operator+=(Frames o) {
        count_ += o.count_;
        return *this;
    }
    constexpr auto operator<=>(const Frames&) const = default;

private:
    int64_t count_ = 0;
};

}  // namespace vz::platform
