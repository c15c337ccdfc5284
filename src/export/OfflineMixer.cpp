#include "export/OfflineMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/TruePeakLimiter.h"
#include "platform/jobs/Pages.h"
#include "platform/jobs/ParallelFor.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::AudioClip;

namespace {
// Nearest integer, halves to the even neighbour (the default rounding mode).
int64_t roundHalfEven(float v) { return static_cast<int64_t>(std::nearbyint(v)); }
}  // namespace

int64_t OfflineMixer::totalSamplesOf(double durationSeconds) {
    const float seconds = static_cast<float>(durationSeconds);
    return std::max<int64_t>(0, roundHalfEven(seconds * 44100.0f + 0.5f));
}

int64_t OfflineMixer::barsFor(int64_t totalFrames, int barSamples) {
    if (barSamples <= 0) return 0;
    const int64_t bars =
        roundHalfEven(static_cast<float>(totalFrames) / static_cast<float>(barSamples) + 0.5f);
    const int64_t atLeast = (totalFrames + barSamples - 1) / barSamples;
    return std::max(bars, atLeast);
}

void OfflineMixer::reset(int barSamples, int64_t totalFrames) {
    for (auto& column : pending_) column.clear();
    pendingCount_ = 0;
    held_.clear();
    barSamples_ = std::max(0, barSamples);
    totalFrames_ = std::max<int64_t>(0, totalFrames);
    const auto values = static_cast<size_t>(barsFor(totalFrames_, barSamples_) * barSamples_ * 2);
    if (buffer_.capacity() < values) {
        // A fresh allocation, not touched yet: its pages are made present on several threads
        // before the zeros are written (one by one on this thread, faulting them in took longer
        // than the whole mix).
        std::vector<float> fresh;
        fresh.reserve(values);
        vz::platform::Pages::populate(fresh.data(), values * sizeof(float));
        buffer_ = std::move(fresh);
    }
    buffer_.assign(values, 0.0f);
    mixInfo_.fill(0);
}

void OfflineMixer::sumInto(float* dst, const AudioClip& clip, int64_t from, int64_t frames, float gain) {
    // Frames past the clip's end add nothing.
    const int64_t have = std::clamp<int64_t>(clip.frames().count() - from, 0, frames);
    // As the engine's mixer scales: the gain times the sample scale, then each sample by that.
    const float scale = gain * (1.0f / 32768.0f);
    // Converted and summed in one pass over the bar: the mix is read and written once per cell.
    auto add = [scale](const int16_t* __restrict p, int ch, int64_t n, float* __restrict to) {
        if (ch == 2) {
            for (int64_t i = 0; i < n * 2; ++i) to[i] += static_cast<float>(p[i]) * scale;
        } else {
            for (int64_t i = 0; i < n; ++i) {
                const float v = static_cast<float>(p[i]) * scale;
                to[2 * i] += v;
                to[2 * i + 1] += v;
            }
        }
    };
    const int ch = clip.channels();
    if (!clip.compact()) {
        add(clip.frameData(vz::platform::Frames(from)), ch, have, dst);
        return;
    }
    // A compact clip: a block at a time, decoded on the stack.
    int16_t chunk[vz::platform::PcmBlocks::kBlockFrames * 2];
    for (int64_t done = 0; done < have;) {
        const int64_t take = std::min<int64_t>(have - done, vz::platform::PcmBlocks::kBlockFrames);
        clip.read(from + done, take, chunk);
        add(chunk, ch, take, dst + done * 2);
        done += take;
    }
}

void OfflineMixer::addInto(int col, const AudioClip& clip, int64_t from, int64_t frames, float gain) const {
    const size_t start = static_cast<size_t>(col) * 2 * static_cast<size_t>(barSamples_);
    if (start >= buffer_.size()) return;  // past the timeline: nothing of it is exported
    frames = std::min<int64_t>(frames, static_cast<int64_t>((buffer_.size() - start) / 2));
    sumInto(buffer_.data() + start, clip, from, frames, gain);
}

template <typename Add>
int OfflineMixer::placeCell(const AudioClip& clip, int col, bool isVoice, std::vector<float>& cellBuffer,
                            Add add) {
    if (barSamples_ <= 0 || col < 0) return 0;
    const size_t barValues = 2 * static_cast<size_t>(barSamples_);
    if (cellBuffer.size() != barValues) cellBuffer.assign(barValues, 0.0f);
    return forEachPart(clip.frames().count(), col, isVoice, barSamples_,
                       [&](int c, int64_t from, int64_t frames) {
                           add(c, from, frames);
                           ++mixInfo_[static_cast<size_t>(c)];
                       });
}

int OfflineMixer::addCell(const AudioClip& clip, int col, bool isVoice, std::vector<float>& cellBuffer,
                          float gain) {
    sumPending();  // earlier cells first, as everywhere
    return placeCell(clip, col, isVoice, cellBuffer,
                     [&](int c, int64_t from, int64_t frames) { addInto(c, clip, from, frames, gain); });
}

int OfflineMixer::addCell(std::shared_ptr<const AudioClip> clip, int col, bool isVoice,
                          std::vector<float>& cellBuffer, float gain) {
    if (!clip) return 0;
    const AudioClip* raw = clip.get();
    const int touched = placeCell(*clip, col, isVoice, cellBuffer, [&](int c, int64_t from, int64_t frames) {
        pending_[static_cast<size_t>(c)].push_back({raw, from, frames, gain});
        ++pendingCount_;
    });
    if (touched > 0 && (held_.empty() || held_.back() != clip)) held_.push_back(std::move(clip));
    return touched;
}

void OfflineMixer::sumPending() const {
    if (pendingCount_ > 0) sumAndClamp(false);
}

void OfflineMixer::clampTouched() {
    if (limiter_) {
        sumAndClamp(false);
        const int64_t frames = std::min<int64_t>(totalFrames_, static_cast<int64_t>(buffer_.size() / 2));
        vz::platform::TruePeakLimiter limiter;
        limiter.processAligned(buffer_.data(), frames);
    }
    sumAndClamp(true);
}

void OfflineMixer::sumAndClamp(bool clamp) const {
    const size_t barValues = 2 * static_cast<size_t>(barSamples_);
    // Columns are independent: each thread takes the next one not yet done, sums its held cells
    // in the order they were added, then clamps it if it received audio.
    auto column = [&](size_t c) {
        for (const Piece& p : pending_[c]) addInto(static_cast<int>(c), *p.clip, p.from, p.frames, p.gain);
        const size_t start = c * barValues;
        if (!clamp || mixInfo_[c] <= 0 || start >= buffer_.size()) return;
        const size_t end = std::min(buffer_.size(), start + barValues);
        for (size_t i = start; i < end; ++i) buffer_[i] = std::clamp(buffer_[i], -1.0f, 1.0f);
    };
    // A thread is worth starting for some hundreds of bars only.
    const size_t work = pendingCount_ + (clamp ? COLUMNS : 0);
    const size_t threads =
        std::clamp<size_t>(work / 64, 1, std::min<size_t>(vz::platform::ParallelFor::hardwareThreads(), 8));
    vz::platform::ParallelFor::run(COLUMNS, threads, column);
    for (auto& pieces : pending_) pieces.clear();
    pendingCount_ = 0;
    held_.clear();
}

std::span<const float> OfflineMixer::exportSamples() const {
    sumPending();
    const size_t n = std::min(buffer_.size(), static_cast<size_t>(totalFrames_) * 2);
    return {buffer_.data(), n};
}

std::vector<float> OfflineMixer::takeExportSamples() {
    sumPending();
    std::vector<float> out = std::move(buffer_);
    out.resize(std::min(out.size(), static_cast<size_t>(totalFrames_) * 2));
    buffer_.clear();
    mixInfo_.fill(0);
    totalFrames_ = 0;
    return out;
}

}  // namespace orlenti::Vesmira::comp::TrackList
