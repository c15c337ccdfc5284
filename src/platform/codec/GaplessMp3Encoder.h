#pragma once
// Encodes PCM (a WAV file, a buffer in memory, samples made on demand) to an MP3 file with LAME,
// in frame-aligned segments on parallel threads, joined into exactly the file one encoder makes
// over the whole input: same frames, one info tag (frame count, sizes, seek table, delay and
// padding, CRCs) for the whole stream, so that decoders trim it back to the input's exact length.
//
// Each segment encoder is fed a pre-roll of frames before its cut, so that its state
// (psychoacoustic model, average-bit-rate filter) matches the single pass by the time its kept
// frames start, and runs on past the next cut by an overlap and a post-roll; the bit reservoir is
// off so that no frame borrows bits from one that another segment made. Some state settles
// slowly (the hearing threshold's adjustment after a loud passage turns quiet), so the join is
// not taken at the cut blindly: it is the first frame of the overlap from which both encoders
// make the same frames to its end; the segment after a join that does not settle there is
// encoded again with four times the pre-roll. Input too short for segments of
// minSecondsPerSegment is encoded in one pass.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/codec/PcmSource.h"

namespace vz::platform {

struct GaplessMp3Options {
    int preset = 256;
    int jobs = 0;  // segments at most; 0 = one per hardware thread
    int preRollFrames = 48;
    int overlapFrames = 48;
    int postRollFrames = 2;
    double minSecondsPerSegment = 4.0;
    const std::atomic<bool>* cancel = nullptr;  // polled between blocks
    std::atomic<double>* progress = nullptr;    // 0...1
};

// What an encode that worked made.
struct GaplessMp3Encoded {
    int segments = 0;
    int64_t mp3Frames = 0;  // audio frames, the info tag not counted
    uint64_t bytes = 0;
    // Joins that did not settle within the overlap at first, and whose segment was encoded again
    // with a longer pre-roll.
    int retriedJoins = 0;
    // Joins at which the two encoders never agreed within the overlap, even after the retry
    // (taken at the cut; the stream is then valid and gapless, but may differ from a single pass
    // in a few frames).
    int unsettledJoins = 0;
};

class GaplessMp3Encoder {
public:
    // The most segments encode() ever uses.
    static constexpr int kMaxSegments = 64;

    // Writes the MP3 to `mp3Path` (created or truncated) and flushes it to disk. On failure the
    // file may hold a part of the stream: the caller writes to a temporary name and removes it.
    // Stopped through `options.cancel`, the failure is a cancellation.
    static Result<GaplessMp3Encoded> encode(const PcmSource& reader, const std::string& mp3Path,
                                            const GaplessMp3Options& options);
    // How many segments encode() uses for `frames` frames at `sampleRate`.
    static int segmentCount(int64_t frames, int sampleRate, const GaplessMp3Options& options);
};

}  // namespace vz::platform
