#pragma once
// The default export's mix: one stereo float buffer laid out by grid column (column c owns the
// 2 x barSamples values from c x 2 x barSamples on, left and right alternating), into which the
// cells' pattern bars are summed, and the count of bars each column received. Only columns that
// received audio are clamped to -1..1, so an untouched column keeps exact zeros. Each cell is
// scaled by its row's gain (1: the plain sum, to the bit); with the limiter on, the mix goes
// through the true-peak limiter of the engine's final mix before the clamp. No normalisation,
// nothing past column 148. Any one thread at a time.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "appcore/Constants.h"

namespace vz::platform {
class AudioClip;
}

namespace orlenti::Vesmira::comp::TrackList {

class OfflineMixer {
public:
    static constexpr int COLUMNS = Constants::TRACK_COLS_COUNT;
    static constexpr int MAX_COL = Constants::TRACK_MAX_COL;

    // The timeline's length in frames: seconds x 44100 + 0.5 in single precision, taken to the
    // nearest integer with halves going to the even neighbour.
    static int64_t totalSamplesOf(double durationSeconds);
    // Bars the buffer holds: total / barSamples + 0.5 in single precision, rounded the same way,
    // and never fewer than the total needs.
    static int64_t barsFor(int64_t totalFrames, int barSamples);

    // Calls `add(column, from, frames)` for each part of a clip of `clipFrames` frames placed at
    // column `col`: its whole bars from `col` on, stopping at column 148, and for a voice
    // recording the tail shorter than a bar. Returns how many parts. Every mix of cells (the
    // export's, a track's stem) places them this way.
    template <typename Add>
    static int forEachPart(int64_t clipFrames, int col, bool isVoice, int barSamples, Add add) {
        if (barSamples <= 0 || col < 0) return 0;
        const int64_t bars = clipFrames / barSamples;
        int parts = 0;
        for (int64_t j = 0; j < bars; ++j) {
            const int c = col + static_cast<int>(j);
            if (c > MAX_COL) break;
            add(c, j * barSamples, int64_t{barSamples});
            ++parts;
        }
        // A recording ends where the singer stopped: its last part is kept too.
        const int64_t rest = clipFrames - bars * barSamples;
        const int tailCol = col + static_cast<int>(bars);
        if (isVoice && rest > 0 && tailCol <= MAX_COL) {
            add(tailCol, bars * barSamples, rest);
            ++parts;
        }
        return parts;
    }
    // Adds `frames` frames of `clip` from frame `from`, as stereo and scaled by `gain`, onto the
    // interleaved values at `dst` (frames past the clip's end add nothing).
    static void sumInto(float* dst, const vz::platform::AudioClip& clip, int64_t from, int64_t frames,
                        float gain);

    // A new zero-filled mix for a timeline of `totalFrames` frames of `barSamples`-frame bars.
    void reset(int barSamples, int64_t totalFrames);

    // Sums one cell: its whole bars from `col` on (stopping at column 148) and, for a voice
    // recording, the tail shorter than a bar. `cellBuffer` is the exporter's one-bar buffer, kept
    // at 2 x barSamples (the samples are summed straight from the clip, not staged through it).
    // Returns the columns it touched. `gain` scales the cell (its row's gain).
    int addCell(const vz::platform::AudioClip& clip, int col, bool isVoice, std::vector<float>& cellBuffer,
                float gain = 1.0f);
    // The same, holding on to the clip: the sums are made when the mix is next read (clamp,
    // buffer, export samples), column by column on several threads, each column's cells in the
    // order they were added, so the result is the same to the bit, in a fraction of the time (a
    // column stays in the cache while all of its cells are summed).
    int addCell(std::shared_ptr<const vz::platform::AudioClip> clip, int col, bool isVoice,
                std::vector<float>& cellBuffer, float gain = 1.0f);
    // With `on`, clampTouched first passes the export samples through the true-peak limiter,
    // aligned (the limiter's delay taken out), as the engine does with its final mix.
    void setLimiter(bool on) { limiter_ = on; }
    bool limiter() const { return limiter_; }
    // Clamps every value of every column that received audio to -1..1 (after the limiter).
    void clampTouched();

    int barSamples() const { return barSamples_; }
    int64_t totalFrames() const { return totalFrames_; }
    const std::array<int, COLUMNS>& mixInfo() const { return mixInfo_; }
    std::vector<float>& buffer() {
        sumPending();
        return buffer_;
    }
    const std::vector<float>& buffer() const {
        sumPending();
        return buffer_;
    }
    // The export samples: the first 2 x totalFrames values (the timeline's length, stereo).
    std::span<const float> exportSamples() const;
    // Takes the buffer, cut to the export samples; the mix is empty afterwards.
    std::vector<float> takeExportSamples();

private:
    // A part of a clip summed into one column.
    struct Piece {
        const vz::platform::AudioClip* clip;
        int64_t from, frames;
        float gain;
    };
    // Calls `add(column, from, frames)` for each part of `clip` placed at `col`, counting the
    // columns in mixInfo_; returns how many.
    template <typename Add>
    int placeCell(const vz::platform::AudioClip& clip, int col, bool isVoice, std::vector<float>& cellBuffer,
                  Add add);
    // Adds `frames` frames of `clip` from frame `from` (as stereo) into column `col` on.
    void addInto(int col, const vz::platform::AudioClip& clip, int64_t from, int64_t frames,
                 float gain) const;
    // Makes the sums of the cells added with their clips held.
    void sumPending() const;
    // The same, then (with `clamp`) clamps every column that received audio.
    void sumAndClamp(bool clamp) const;

    bool limiter_ = false;
    int barSamples_ = 0;
    int64_t totalFrames_ = 0;
    // Mutable: the held cells are summed into it when it is first read.
    mutable std::vector<float> buffer_;
    std::array<int, COLUMNS> mixInfo_{};
    mutable std::array<std::vector<Piece>, COLUMNS> pending_;
    mutable size_t pendingCount_ = 0;
    mutable std::vector<std::shared_ptr<const vz::platform::AudioClip>> held_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
