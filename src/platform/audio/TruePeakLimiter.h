#pragma once
// A look-ahead true-peak limiter for the final stereo mix at 44100 Hz. Inter-sample peaks are
// estimated by 4x oversampling (a 12-tap polyphase interpolator); the gain needed to keep them
// at the ceiling is taken as a sliding minimum over the look-ahead, smoothed by a moving average
// of the same length (so it has reached its value when the peak comes out of the delay line),
// then held and released slowly: a steady loop whose peaks come at least once per hold time gets
// one constant gain instead of a gain that pumps with the beat or the bar.
//
// The output is the input delayed by kLatencyFrames and multiplied by the gain. While nothing
// needs limiting the gain is exactly 1, so a signal below the ceiling passes bit for bit. The
// state depends only on the samples fed, never on how they are cut into blocks, and after a
// stretch of digital silence it is the same as after reset(): the same song gives the same
// samples in playback, in the offline export and in the command-line render.
//
// Plain arithmetic on preallocated arrays: no allocation, lock or I/O, fit for the audio thread.
// One thread at a time.
#include <array>
#include <cstdint>

namespace vz::platform {

class TruePeakLimiter {
public:
    // -1 dBTP.
    static constexpr float kCeiling = 0.89125094f;
    // Frames the gain looks ahead (1.45 ms at 44100 Hz).
    static constexpr int kLookaheadFrames = 64;
    // The interpolator reads this many frames past the one it estimates.
    static constexpr int kInterpolatorAhead = 6;
    // Delay from input to output: look-ahead and interpolator together (1.56 ms at 44100 Hz).
    static constexpr int kLatencyFrames = kLookaheadFrames + kInterpolatorAhead - 1;
    // Once the gain has gone down it stays for this long before it releases.
    static constexpr int kHoldFrames = 264600;  // 6 s: longer than a bar at 60 BPM, 4 at 160
    // Time constant of the release, in frames.
    static constexpr float kReleaseFrames = 132300.0f;  // 3 s

    TruePeakLimiter();

    // Back to the state of a limiter that has only heard silence.
    void reset();
    // Limits `frames` interleaved stereo frames. `out` may be `in` itself, or lie before it
    // (each frame is read before any output is written at or after it).
    void process(const float* in, float* out, int frames);
    // The whole of `data` (`frames` stereo frames) limited in place with the latency taken out:
    // frame i of the result is what process() gives kLatencyFrames later for frame i, starting
    // from reset().
    void processAligned(float* data, int64_t frames);

    // The gain applied to the frame that came out last (1 while nothing is limited).
    float gain() const { return gain_; }
    // The lowest gain since the last reset (what the limiter took off at most).
    float lowestGain() const { return lowest_; }

private:
    static constexpr int kRing = 128;  // frames of input kept (delay line and interpolator taps)
    static constexpr int kWindow = kLookaheadFrames + 1;
    static constexpr int32_t kUnity = 1 << 24;  // gains in the average are fixed point
    static constexpr int kSilenceToRest = kLatencyFrames + kWindow + kInterpolatorAhead + 8;

    // The gain the estimated peaks around input frame `k` (the newest one minus the
    // interpolator's reach) allow.
    float requiredGain() const;
    void step(float l, float r, float* out);

    // Input history per channel, each frame written twice (at i and i + kRing) so that the
    // interpolator's taps are always contiguous.
    std::array<float, 2 * kRing> histL_{}, histR_{};
    int64_t n_ = 0;  // frames fed
    // Sliding minimum over kWindow required gains: a ring of (frame, gain), ascending gains.
    std::array<int64_t, kRing> minAt_{};
    std::array<float, kRing> minGain_{};
    int minHead_ = 0, minSize_ = 0;
    // Moving average over kLookaheadFrames of the sliding minimum, in fixed point.
    std::array<int32_t, kLookaheadFrames> avg_{};
    int avgPos_ = 0;
    int64_t avgSum_ = 0;
    float gain_ = 1.0f;
    float lowest_ = 1.0f;
    int hold_ = 0;
    int silent_ = 0;  // input frames of exact zeros in a row
    float releaseCoef_;
};

}  // namespace vz::platform
