#include "platform/audio/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace vz::platform {

namespace {

constexpr int kTaps = 2 * TruePeakLimiter::kInterpolatorAhead;
constexpr int kPhases = 3;  // the points at 1/4, 2/4 and 3/4 between two frames

// The estimator reads a little low between its four points; the gain aims that much under the
// ceiling so that the output's peaks, measured finer, stay at or below it.
constexpr float kThreshold = TruePeakLimiter::kCeiling * 0.985f;

struct Interpolator {
    // coef[p][i]: weight of frame k - (ahead - 1) + i for the point k + (p + 1) / 4.
    std::array<std::array<float, kTaps>, kPhases> coef{};
    // Largest sum of absolute weights: no point can exceed the largest |frame| times this.
    float reach = 1.0f;

    Interpolator() {
        const double pi = 3.14159265358979323846;
        for (int p = 0; p < kPhases; ++p) {
            const double f = (p + 1) / 4.0;
            double sum = 0, abs = 0;
            std::array<double, kTaps> w{};
            for (int i = 0; i < kTaps; ++i) {
                const double t =
                    f - (i - (TruePeakLimiter::kInterpolatorAhead - 1));  // from that frame to the point
                const double sinc = std::sin(pi * t) / (pi * t);
                const double window =
                    0.5 * (1.0 + std::cos(pi * t / (TruePeakLimiter::kInterpolatorAhead + 0.5)));
                w[static_cast<size_t>(i)] = sinc * window;
                sum += w[static_cast<size_t>(i)];
            }
            for (int i = 0; i < kTaps; ++i) {
                const double v = w[static_cast<size_t>(i)] / sum;  // unity gain at DC
                coef[static_cast<size_t>(p)][static_cast<size_t>(i)] = static_cast<float>(v);
                abs += std::fabs(v);
            }
            reach = std::max(reach, static_cast<float>(abs));
        }
    }
};

const Interpolator& interpolator() {
    static const Interpolator table;
    return table;
}

}  // namespace

TruePeakLimiter::TruePeakLimiter()
    : releaseCoef_(static_cast<float>(1.0 - std::exp(-1.0 / static_cast<double>(kReleaseFrames)))) {
    interpolator();  // made here, never first on the audio thread
    reset();
}

void TruePeakLimiter::reset() {
    histL_.fill(0.0f);
    histR_.fill(0.0f);
    n_ = 0;
    minHead_ = 0;
    minSize_ = 0;
    avg_.fill(kUnity);
    avgPos_ = 0;
    avgSum_ = int64_t{kUnity} * kLookaheadFrames;
    gain_ = 1.0f;
    lowest_ = 1.0f;
    hold_ = 0;
    silent_ = kSilenceToRest;
}

float TruePeakLimiter::requiredGain() const {
    const Interpolator& ip = interpolator();
    // Taps: the last kTaps frames; the frame estimated is the one kInterpolatorAhead before the
    // newest.
    const size_t s = static_cast<size_t>((n_ - kTaps) & (kRing - 1));
    const float* l = histL_.data() + s;
    const float* r = histR_.data() + s;
    float most = 0.0f;
    for (int i = 0; i < kTaps; ++i) most = std::max({most, std::fabs(l[i]), std::fabs(r[i])});
    if (most * ip.reach <= kThreshold) return 1.0f;  // no point between these frames can reach it
    constexpr int kAt = kTaps - 1 - TruePeakLimiter::kInterpolatorAhead;
    float peak = std::max(std::fabs(l[kAt]), std::fabs(r[kAt]));
    for (const auto& c : ip.coef) {
        float vl = 0.0f, vr = 0.0f;
        for (int i = 0; i < kTaps; ++i) {
            vl += c[static_cast<size_t>(i)] * l[i];
            vr += c[static_cast<size_t>(i)] * r[i];
        }
        peak = std::max({peak, std::fabs(vl), std::fabs(vr)});
    }
    return peak > kThreshold ? kThreshold / peak : 1.0f;
}

void TruePeakLimiter::step(float l, float r, float* out) {
    const size_t at = static_cast<size_t>(n_ & (kRing - 1));
    histL_[at] = histL_[at + kRing] = l;
    histR_[at] = histR_[at + kRing] = r;
    ++n_;
    silent_ = (l == 0.0f && r == 0.0f) ? std::min(silent_ + 1, kSilenceToRest) : 0;

    // Sliding minimum of the required gain over the window ending at the estimated frame.
    const int64_t k = n_ - 1 - kInterpolatorAhead;
    const float need = requiredGain();
    while (minSize_ > 0 && minGain_[static_cast<size_t>((minHead_ + minSize_ - 1) & (kRing - 1))] >= need)
        --minSize_;
    const size_t back = static_cast<size_t>((minHead_ + minSize_) & (kRing - 1));
    minAt_[back] = k;
    minGain_[back] = need;
    ++minSize_;
    while (minAt_[static_cast<size_t>(minHead_)] <= k - kWindow) {
        minHead_ = (minHead_ + 1) & (kRing - 1);
        --minSize_;
    }
    const float low = minGain_[static_cast<size_t>(minHead_)];

    // Its moving average, exact in fixed point so that it comes back to exactly 1.
    const int32_t q = static_cast<int32_t>(low * static_cast<float>(kUnity));
    avgSum_ += q - avg_[static_cast<size_t>(avgPos_)];
    avg_[static_cast<size_t>(avgPos_)] = q;
    avgPos_ = (avgPos_ + 1) % kLookaheadFrames;
    constexpr int64_t kFull = int64_t{kUnity} * kLookaheadFrames;
    const float target = avgSum_ >= kFull
                             ? 1.0f
                             : static_cast<float>(static_cast<double>(avgSum_) / static_cast<double>(kFull));

    if (target <= gain_) {
        gain_ = target;
        hold_ = kHoldFrames;
    } else if (hold_ > 0) {
        --hold_;
    } else {
        gain_ += (target - gain_) * releaseCoef_;
        if (target - gain_ < 1e-6f) gain_ = target;
    }
    if (silent_ >= kSilenceToRest) {
        // Only zeros in every window and in the delay line: the gain is heard nowhere, so the
        // state becomes the one after reset().
        gain_ = 1.0f;
        hold_ = 0;
    }
    lowest_ = std::min(lowest_, gain_);

    const size_t d = static_cast<size_t>((n_ - 1 - kLatencyFrames) & (kRing - 1));
    out[0] = histL_[d] * gain_;
    out[1] = histR_[d] * gain_;
}

void TruePeakLimiter::process(const float* in, float* out, int frames) {
    for (int i = 0; i < frames; ++i) step(in[2 * i], in[2 * i + 1], out + 2 * i);
}

void TruePeakLimiter::processAligned(float* data, int64_t frames) {
    reset();
    std::array<float, 2> dropped{};
    const int64_t lead = std::min<int64_t>(frames, kLatencyFrames);
    // The first outputs belong to the silence before the start.
    for (int64_t i = 0; i < lead; ++i) step(data[2 * i], data[2 * i + 1], dropped.data());
    for (int64_t i = lead; i < frames; ++i)
        step(data[2 * i], data[2 * i + 1], data + 2 * (i - kLatencyFrames));
    // The last frames come out while silence follows.
    for (int64_t i = frames; i < frames + kLatencyFrames; ++i) {
        const int64_t j = i - kLatencyFrames;
        step(0.0f, 0.0f, j >= 0 ? data + 2 * j : dropped.data());
    }
}

}  // namespace vz::platform
