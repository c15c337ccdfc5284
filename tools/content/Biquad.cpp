/*
 * Shapes stereo audio with a second-order filter: setCutoff turns a frequency into five
 * coefficients, and process runs one frame at a time through them. Until setCutoff is first
 * called, the initial coefficients pass audio unchanged. A new cutoff leaves the delay state
 * alone, so a sweep carries on from the samples before it.
 */
#include "content/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/StereoBuffer.h"

namespace vz::tools {

void Biquad::setCutoff(double hz) {
    // The upper bound keeps w0 below pi, so its sine stays positive; at 44100 Hz it is 19845 Hz.
    hz = std::clamp(hz, 10.0, StereoBuffer::RATE * 0.45);
    const double w0 = 2.0 * std::numbers::pi * hz / StereoBuffer::RATE;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q_);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind_) {
        case Kind::LowPass:
            b0 = (1 - cw) / 2;
            b1 = 1 - cw;
            b2 = (1 - cw) / 2;
            break;
        case Kind::HighPass:
            b0 = (1 + cw) / 2;
            b1 = -(1 + cw);
            b2 = (1 + cw) / 2;
            break;
        case Kind::BandPass:
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
    }
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cw / a0;
    a2_ = (1 - alpha) / a0;
}

void Biquad::process(float& left, float& right) {
    float* io[2] = {&left, &right};
    for (int c = 0; c < 2; ++c) {
        // Transposed direct form II.
        const double x = *io[c];
        const double y = b0_ * x + z1_[c];
        z1_[c] = b1_ * x - a1_ * y + z2_[c];
        z2_[c] = b2_ * x - a2_ * y;
        *io[c] = static_cast<float>(y);
    }
}

}  // namespace vz::tools
