/*
 * Mixes, loops, fades and measures interleaved stereo audio held in one vector, where frame i sits
 * at samples 2i and 2i + 1. The editing methods change the samples in place, and mixIn and
 * foldTail may also change the length. The measuring methods only read, and return 0 for an empty
 * buffer.
 */
#include "content/StereoBuffer.h"

#include <algorithm>
#include <cmath>

namespace vz::tools {

void StereoBuffer::mixIn(const StereoBuffer& src, size_t at, float gainLeft, float gainRight) {
    if (src.empty()) return;
    if (at + src.frames() > frames()) resize(at + src.frames());
    // Taken only after the resize, which may move the samples and leave an earlier pointer
    // dangling.
    float* d = data_.data() + at * 2;
    const float* s = src.data();
    const size_t n = src.frames();
    for (size_t i = 0; i < n; ++i) {
        d[i * 2] += s[i * 2] * gainLeft;
        d[i * 2 + 1] += s[i * 2 + 1] * gainRight;
    }
}

void StereoBuffer::mixTiled(const StereoBuffer& src, float gain) {
    if (src.empty()) return;
    const size_t n = frames();
    const size_t m = src.frames();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i % m;
        data_[i * 2] += src.data_[j * 2] * gain;
        data_[i * 2 + 1] += src.data_[j * 2 + 1] * gain;
    }
}

void StereoBuffer::foldTail(size_t loopFrames) {
    if (loopFrames == 0) {
        clear();
        return;
    }
    // With loopFrames 100 and 250 frames, frame 230 is added onto frame 30. A buffer shorter than
    // the loop has nothing to fold and is padded with silence by the resize.
    const size_t n = frames();
    for (size_t i = loopFrames; i < n; ++i) {
        const size_t j = i % loopFrames;
        data_[j * 2] += data_[i * 2];
        data_[j * 2 + 1] += data_[i * 2 + 1];
    }
    resize(loopFrames);
}

void StereoBuffer::scale(float gain) {
    for (float& v : data_) v *= gain;
}

void StereoBuffer::reverse() {
    const size_t n = frames();
    // Whole frames are swapped, so left and right keep their sides; with an odd count the middle
    // frame stays put.
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap(data_[i * 2], data_[(n - 1 - i) * 2]);
        std::swap(data_[i * 2 + 1], data_[(n - 1 - i) * 2 + 1]);
    }
}

void StereoBuffer::fadeIn(size_t count) {
    count = std::min(count, frames());
    for (size_t i = 0; i < count; ++i) {
        // The first frame becomes silent and the last of the ramp gets (count - 1) / count. A
        // count of 0 never reaches the division.
        const float g = static_cast<float>(i) / static_cast<float>(count);
        data_[i * 2] *= g;
        data_[i * 2 + 1] *= g;
    }
}

void StereoBuffer::fadeOut(size_t count) {
    const size_t n = frames();
    count = std::min(count, n);
    for (size_t i = 0; i < count; ++i) {
        // Counted back from the end, so the very last frame is the silent one.
        const float g = static_cast<float>(i) / static_cast<float>(count);
        data_[(n - 1 - i) * 2] *= g;
        data_[(n - 1 - i) * 2 + 1] *= g;
    }
}

float StereoBuffer::peak() const {
    float p = 0.0f;
    for (float v : data_) p = std::max(p, std::fabs(v));
    return p;
}

float StereoBuffer::rms() const {
    if (data_.empty()) return 0.0f;
    double sum = 0.0;
    for (float v : data_) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(data_.size())));
}

float StereoBuffer::gatedRms() const {
    const size_t window = RATE / 50;
    const size_t n = frames();
    if (n == 0) return 0.0f;
    std::vector<double> power;
    for (size_t start = 0; start < n; start += window) {
        const size_t end = std::min(n, start + window);
        double sum = 0.0;
        for (size_t i = start * 2; i < end * 2; ++i) sum += static_cast<double>(data_[i]) * data_[i];
        // The last window may be short, so it is divided by its own sample count.
        power.push_back(sum / static_cast<double>((end - start) * 2));
    }
    const double loudest = *std::max_element(power.begin(), power.end());
    // These are powers, not amplitudes: 1e-6 is -60 dB and a factor of 0.01 is 20 dB.
    const double floorAbs = 1e-6;            // -60 dBFS
    const double floorRel = loudest * 0.01;  // 20 dB under the loudest window
    double sum = 0.0;
    size_t count = 0;
    for (double p : power) {
        if (p > floorAbs && p > floorRel) {
            sum += p;
            ++count;
        }
    }
    if (count == 0) return 0.0f;
    // Window powers of 0.04, 0.01 and 0.0001 give a relative floor of 0.0004, so the third is
    // dropped and the result is the root of 0.025, about 0.158.
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

}  // namespace vz::tools
