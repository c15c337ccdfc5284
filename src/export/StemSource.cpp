#include "export/StemSource.h"

#include <algorithm>

#include "export/OfflineMixer.h"
#include "platform/audio/AudioClip.h"
#include "platform/codec/WavHeader.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::AudioClip;

StemSource::StemSource(int barSamples, int64_t totalFrames)
    : barSamples_(std::max(0, barSamples)), totalFrames_(std::max<int64_t>(0, totalFrames)) {}

int StemSource::addCell(std::shared_ptr<const AudioClip> clip, int col, bool isVoice, float gain) {
    if (!clip) return 0;
    const int64_t songEnd = totalFrames_;
    const int bar = barSamples_;
    std::vector<Part> added;
    OfflineMixer::forEachPart(clip->frames().count(), col, isVoice, bar, [&](int c, int64_t from, int64_t n) {
        if (int64_t{c} * bar < songEnd) added.push_back({clip.get(), c, from, n, gain});
    });
    if (added.empty()) return 0;
    // Kept sorted by column; a column's parts stay in the order they came, as the mix adds them.
    for (const Part& p : added) {
        const auto at = std::upper_bound(parts_.begin(), parts_.end(), p.col,
                                         [](int c, const Part& q) { return c < q.col; });
        parts_.insert(at, p);
    }
    held_.push_back(std::move(clip));
    return static_cast<int>(added.size());
}

vz::platform::Result<void> StemSource::readFrames(int64_t first, int64_t count, int16_t* out) const {
    if (first < 0 || count < 0 || first + count > totalFrames_)
        return vz::platform::Failure::of("read outside the stem");
    std::vector<float> sum(static_cast<size_t>(count) * 2, 0.0f);
    if (barSamples_ > 0 && count > 0) {
        const int firstCol = static_cast<int>(first / barSamples_);
        const int lastCol = static_cast<int>((first + count - 1) / barSamples_);
        auto it = std::lower_bound(parts_.begin(), parts_.end(), firstCol,
                                   [](const Part& q, int c) { return q.col < c; });
        for (; it != parts_.end() && it->col <= lastCol; ++it) {
            // The part covers the column's frames [0, frames); the read wants [first, first+count).
            const int64_t colStart = int64_t{it->col} * barSamples_;
            const int64_t lo = std::max(first, colStart);
            const int64_t hi = std::min(first + count, colStart + it->frames);
            if (hi <= lo) continue;
            OfflineMixer::sumInto(sum.data() + (lo - first) * 2, *it->clip, it->from + (lo - colStart),
                                  hi - lo, it->gain);
        }
    }
    // Clamped to -1..1 and converted as the WAV writer converts the mix.
    vz::platform::WavHeader::toPcm16Bytes(sum, reinterpret_cast<uint8_t*>(out));
    return {};
}

}  // namespace orlenti::Vesmira::comp::TrackList
