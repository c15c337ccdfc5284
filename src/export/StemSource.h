#pragma once
// One track's stem as an encoder reads it: the track's cells summed the way the export's mix
// sums them (the same parts of each clip, the same row gain, the same arithmetic), without the
// limiter, made on demand for the range read. Nothing is held but the clips, so a set of fifteen
// stems costs no more memory than the loops themselves. The song's exact length, stereo at
// 44100 Hz. Reads are const and may run on several threads at once, once filled.
#include <memory>
#include <vector>

#include "platform/codec/PcmSource.h"

namespace vz::platform {
class AudioClip;
}

namespace orlenti::Vesmira::comp::TrackList {

class StemSource : public vz::platform::PcmSource {
public:
    StemSource(int barSamples, int64_t totalFrames);

    // Adds one cell of the track at column `col`, scaled by `gain` (cells in the mix's order).
    // Returns the columns it reaches.
    int addCell(std::shared_ptr<const vz::platform::AudioClip> clip, int col, bool isVoice, float gain);
    // Whether any cell reaches the song.
    bool empty() const { return parts_.empty(); }

    int sampleRate() const override { return 44100; }
    int channels() const override { return 2; }
    int64_t frames() const override { return totalFrames_; }
    vz::platform::Result<void> readFrames(int64_t first, int64_t count, int16_t* out) const override;

private:
    struct Part {
        const vz::platform::AudioClip* clip;
        int col;
        int64_t from, frames;
        float gain;
    };
    int barSamples_;
    int64_t totalFrames_;
    std::vector<Part> parts_;  // by column, in the order added within one
    std::vector<std::shared_ptr<const vz::platform::AudioClip>> held_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
