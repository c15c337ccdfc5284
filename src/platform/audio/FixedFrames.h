#pragma once
// A timeline position or speed of the mixer in 32.32 fixed point: whole frames in the high 32
// bits, the fraction of a frame in the low 32. Exact for every speed the mixer is given, and
// a step per output frame is one integer add. Positions hold up to 2^32 frames (27 hours at
// 44.1 kHz); comparisons with a whole frame count and the steps to reach one are done in 128
// bits, so no frame count of a timeline can overflow them. Audio thread and plain data.
#include <compare>
#include <cstdint>

namespace vz::platform {

class FixedFrames {
public:
    static constexpr int kFractionBits = 32;

    constexpr FixedFrames() = default;
    // The position at the start of frame `frames` (a timeline frame count, >= 0).
    static constexpr FixedFrames fromFrames(int64_t frames) {
        return FixedFrames(static_cast<uint64_t>(frames) << kFractionBits);
    }
    // One timeline frame per output frame.
    static constexpr FixedFrames unit() { return FixedFrames(uint64_t(1) << kFractionBits); }
    static constexpr FixedFrames fromRaw(uint64_t raw) { return FixedFrames(raw); }

    constexpr uint64_t raw() const { return raw_; }
    constexpr int64_t wholeFrames() const { return static_cast<int64_t>(raw_ >> kFractionBits); }
    // The fraction of a frame past wholeFrames, in [0, 1).
    constexpr float fraction() const {
        return static_cast<float>(raw_ & kFractionMask) * (1.0f / 4294967296.0f);
    }
    constexpr bool isWhole() const { return (raw_ & kFractionMask) == 0; }
    constexpr bool isZero() const { return raw_ == 0; }

    // This position `steps` steps of `step` on.
    constexpr FixedFrames advancedBy(int64_t steps, FixedFrames step) const {
        return FixedFrames(raw_ + static_cast<uint64_t>(steps) * step.raw_);
    }
    // Whether this position is at or past the start of frame `frames`.
    constexpr bool reaches(int64_t frames) const { return raw_ >= wide(frames); }
    // The smallest k >= 0 with this position k steps of `step` on at or past frame `frames`;
    // `step` must not be zero.
    constexpr int64_t stepsToReach(int64_t frames, FixedFrames step) const {
        const Wide target = wide(frames);
        if (target <= raw_) return 0;
        return static_cast<int64_t>((target - raw_ + step.raw_ - 1) / step.raw_);
    }
    // This position taken back into [0, frames) by whole laps; `frames` > 0.
    constexpr FixedFrames wrappedInto(int64_t frames) const {
        return FixedFrames(static_cast<uint64_t>(raw_ % wide(frames)));
    }

    constexpr auto operator<=>(const FixedFrames&) const = default;

private:
    using Wide = unsigned __int128;
    static constexpr uint64_t kFractionMask = (uint64_t(1) << kFractionBits) - 1;
    static constexpr Wide wide(int64_t frames) { return static_cast<Wide>(frames) << kFractionBits; }
    constexpr explicit FixedFrames(uint64_t raw) : raw_(raw) {}

    uint64_t raw_ = 0;
};

}  // namespace vz::platform
