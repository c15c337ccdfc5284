#pragma once
// Encodes a WAV file of the app's format (see platform/codec/WavReader) to MP3 with LAME at the
// given average-bit-rate preset. Long files are cut into frame-aligned segments encoded in
// parallel and joined gapless: the result is byte for byte the file a single pass makes with the
// same settings. The MP3 is written under a temporary name beside `mp3FileName` and renamed into
// place when complete; on failure nothing is left under either name.
#include <atomic>
#include <string>

#include "platform/core/Result.h"

namespace vz::platform {
class PcmSource;
}

namespace orlenti::Vesmira::comp::TrackList {

// LAME's average-bit-rate preset at 256 kbit/s.
inline constexpr int kMp3PresetAbr256 = 256;

struct Mp3EncodeOptions {
    int bitRate = kMp3PresetAbr256;
    // Parallel segments at most: 0 = one per hardware thread; 1 = a single pass.
    int jobs = 0;
    // Checked between blocks; when it turns true the encode stops and fails as cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // When set, receives the encoded fraction 0...1 as the work goes on.
    std::atomic<double>* progress = nullptr;
};

// What an encode that worked did.
struct Mp3Encoded {
    int segments = 0;      // segments actually encoded in parallel
    int retriedJoins = 0;  // joins encoded again with a longer pre-roll (see GaplessMp3Encoder)
    long long frames = 0;  // input sample frames encoded
};

// On the calling thread (it starts its own segment threads). A failure's user message names the
// file and why; stopped through `cancel`, the failure is a cancellation ("Cancelled").
vz::platform::Result<Mp3Encoded> WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName,
                                           const Mp3EncodeOptions& options = {});
// The same from PCM that is not a WAV file. With `commit` false the finished MP3 stays under its
// temporary name (TempFile::temporaryPathFor(mp3FileName)), for a caller that renames a whole set
// into place at once; on failure nothing is left under either name.
vz::platform::Result<Mp3Encoded> PcmToMP3(const vz::platform::PcmSource& pcm, const std::string& mp3FileName,
                                          const Mp3EncodeOptions& options = {}, bool commit = true);

}  // namespace orlenti::Vesmira::comp::TrackList
