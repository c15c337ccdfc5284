#pragma once
// 16-bit PCM held compactly and without loss: blocks of kBlockFrames frames, each channel
// predicted from its previous samples within the block, the prediction errors packed in groups
// of kGroup at the fewest bits that hold every one of the group. A block decodes on its own, so
// any range reads without decoding what comes before it. Immutable once built: any thread may
// decode, the audio thread included (no allocation, no lock).
#include <cstdint>
#include <span>
#include <vector>

namespace vz::platform {

class PcmBlocks {
public:
    static constexpr int kBlockFrames = 1024;
    static constexpr int kGroup = 64;

    // `interleaved` holds whole frames of `channels` (1 or 2) samples.
    PcmBlocks(std::span<const int16_t> interleaved, int channels);
    // Built a piece at a time (a decoder's output as it comes): append whole frames, then
    // finish() once, before anything is decoded.
    explicit PcmBlocks(int channels);
    void append(std::span<const int16_t> interleaved);
    void finish();

    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    // Bytes held.
    size_t bytes() const { return data_.size() + blockStart_.size() * sizeof(uint32_t); }
    // Frames [from, from + n), all inside the clip, into `out` (n * channels() samples, interleaved).
    void decode(int64_t from, int64_t n, int16_t* out) const;

private:
    // Block `b` into `out` (laid out as the whole block), its groups up to frame `upTo` at least.
    void decodeBlock(int64_t b, int64_t upTo, int16_t* out) const;
    int64_t blockFrames(int64_t b) const;
    void encodeBlock(const int16_t* in, int64_t count);

    int channels_;
    int64_t frames_ = 0;
    std::vector<int16_t> pending_;  // appended frames not yet a whole block
    std::vector<uint8_t> data_;
    std::vector<uint32_t> blockStart_;  // where each block begins in data_
};

}  // namespace vz::platform
