#include "platform/codec/GaplessMp3Encoder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/codec/LameEncoder.h"
#include "platform/codec/Mp3FrameHeader.h"
#include "platform/codec/Mp3InfoTag.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"

namespace vz::platform {

namespace {

constexpr int kFrameSamples = 1152;  // MPEG-1 Layer III
constexpr int64_t kBlockFrames = kFrameSamples * 32;
// Frames two encoders must agree on, to the end of their overlap, for a join to count as settled.
constexpr int64_t kSettledFrames = 8;
// A segment whose join did not settle is encoded again with this many times the pre-roll.
constexpr int kRetryPreRollFactor = 4;

struct Segment {
    int64_t feedFrom = 0, feedTo = 0;  // input frames this encoder is fed
    int64_t firstFrame = 0;            // global index of its first audio frame
    size_t skip = 0;                   // leading frames that are not audio (the dummy tag)
    std::unique_ptr<LameEncoder> encoder;
    std::vector<uint8_t> mp3;
    std::vector<size_t> offsets;
    std::string error;

    int64_t endFrame() const { return firstFrame + static_cast<int64_t>(offsets.size() - skip); }
    // The bytes of global frame `g` (within [firstFrame, endFrame())).
    std::span<const uint8_t> frame(int64_t g) const { return frames(g, g + 1); }
    std::span<const uint8_t> frames(int64_t from, int64_t to) const {
        const auto at = [&](int64_t f) {
            const auto i = static_cast<size_t>(f - firstFrame) + skip;
            return i < offsets.size() ? offsets[i] : mp3.size();
        };
        return std::span<const uint8_t>(mp3).subspan(at(from), at(to) - at(from));
    }
};

struct Shared {
    const PcmSource& reader;
    const GaplessMp3Options& options;
    int64_t totalFed = 0;
    std::atomic<int64_t> fed{0};
    std::atomic<bool> stop{false};  // a segment failed: the others give up
    std::atomic<bool> cancelled{false};
    bool report = true;  // off for work that was not counted in totalFed
};

bool shouldStop(Shared& sh) {
    if (sh.options.cancel && sh.options.cancel->load(std::memory_order_relaxed)) {
        sh.cancelled.store(true);
        return true;
    }
    return sh.stop.load(std::memory_order_relaxed);
}

// Feeds the segment's range in blocks, flushes and finds its frames. Any thread.
void encodeSegment(Shared& sh, Segment& seg) {
    auto fail = [&](const std::string& why) {
        if (seg.error.empty()) seg.error = why;
        sh.stop.store(true);
    };
    const int channels = sh.reader.channels();
    std::vector<int16_t> pcm(static_cast<size_t>(kBlockFrames * channels));
    // Room for the segment at the highest bit rate a frame takes (320 kbit/s), so that the bytes
    // are not moved and doubled as they grow: a set of files encoded at once holds each whole.
    const double seconds =
        static_cast<double>(seg.feedTo - seg.feedFrom) / std::max(1, sh.reader.sampleRate());
    seg.mp3.reserve(static_cast<size_t>(seconds * 320000.0 / 8.0) + 16384);
    for (int64_t at = seg.feedFrom; at < seg.feedTo; at += kBlockFrames) {
        if (shouldStop(sh)) return fail("stopped");
        const int64_t n = std::min(kBlockFrames, seg.feedTo - at);
        if (auto read = sh.reader.readFrames(at, n, pcm.data()); !read)
            return fail(read.failure().userMessage);
        if (auto enc = seg.encoder->encode(pcm.data(), static_cast<int>(n), seg.mp3); !enc)
            return fail(enc.failure().userMessage);
        const int64_t done = sh.fed.fetch_add(n) + n;
        if (sh.report && sh.options.progress && sh.totalFed > 0)
            sh.options.progress->store(0.99 * static_cast<double>(done) / static_cast<double>(sh.totalFed));
    }
    if (auto flushed = seg.encoder->flush(seg.mp3); !flushed) return fail(flushed.failure().userMessage);
    auto offsets = Mp3FrameHeader::walk(seg.mp3);
    if (!offsets || offsets->size() < seg.skip)
        return fail("MP3 encoder: LAME made a stream that is not whole frames");
    seg.offsets = std::move(*offsets);
}

// The first frame of [from, to) from which `a` and `b` make the same frames up to `to`; `to`
// when even the last one differs.
int64_t settledFrom(const Segment& a, const Segment& b, int64_t from, int64_t to) {
    int64_t g = to;
    while (g > from) {
        const auto x = a.frame(g - 1), y = b.frame(g - 1);
        if (x.size() != y.size() || !std::equal(x.begin(), x.end(), y.begin())) break;
        --g;
    }
    return g;
}

// Encodes segments[i] for every i of `which`, the first on this thread.
void runSegments(Shared& sh, std::vector<Segment>& segs, const std::vector<size_t>& which) {
    std::vector<std::thread> threads;
    threads.reserve(which.size());
    std::vector<size_t> here;  // the segments this thread encodes itself
    if (!which.empty()) here.push_back(which[0]);
    for (size_t i = 1; i < which.size(); ++i) {
        try {
            threads.emplace_back([&sh, &s = segs[which[i]]] { encodeSegment(sh, s); });
        } catch (const std::system_error&) {
            here.push_back(which[i]);  // no thread to be had: slower, the same frames
        }
    }
    for (size_t k : here) encodeSegment(sh, segs[k]);
    for (auto& t : threads) t.join();
}

// Fails when the run was cancelled or a segment failed.
Result<void> checkRun(const Shared& sh, const std::vector<Segment>& segs) {
    if (sh.cancelled.load()) return Failure::cancel("MP3 encoder: cancelled");
    for (const auto& s : segs) {
        // "stopped" is a segment giving up because another failed; the cause is elsewhere.
        if (!s.error.empty() && s.error != "stopped") return Failure::of(s.error);
    }
    return {};
}

// Fills `joins` (segment k runs from joins[k] to joins[k + 1]); returns the k whose join with
// segment k - 1 did not settle within the overlap (taken at the cut then).
std::vector<size_t> findJoins(const std::vector<Segment>& segs, const std::vector<int64_t>& cuts,
                              int64_t overlap, std::vector<int64_t>& joins) {
    std::vector<size_t> unsettled;
    joins.assign(segs.size() + 1, 0);
    joins[segs.size()] = segs.back().endFrame();
    for (size_t k = 1; k < segs.size(); ++k) {
        const int64_t cut = cuts[k] / kFrameSamples;
        const int64_t end = std::min(cut + overlap, std::min(segs[k - 1].endFrame(), segs[k].endFrame()));
        const int64_t from = settledFrom(segs[k - 1], segs[k], cut, end);
        if (end - from >= kSettledFrames) {
            joins[k] = from;
        } else {
            joins[k] = cut;
            unsettled.push_back(k);
        }
    }
    return unsettled;
}

}  // namespace

int GaplessMp3Encoder::segmentCount(int64_t frames, int sampleRate, const GaplessMp3Options& options) {
    int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::clamp(jobs, 1, kMaxSegments);
    // A segment must hold the next one's pre-roll and its own overlap and post-roll.
    const int rolls = options.preRollFrames + options.overlapFrames + options.postRollFrames + 1;
    const double minFrames = std::max(options.minSecondsPerSegment * sampleRate, 1.0 * rolls * kFrameSamples);
    const auto bySize = static_cast<int64_t>(static_cast<double>(frames) / minFrames);
    return static_cast<int>(std::clamp<int64_t>(bySize, 1, jobs));
}

Result<GaplessMp3Encoded> GaplessMp3Encoder::encode(const PcmSource& reader, const std::string& mp3Path,
                                                    const GaplessMp3Options& options) {
    GaplessMp3Encoded result;
    if (reader.channels() <= 0 || reader.sampleRate() <= 0) return Failure::of("MP3 encoder: no PCM to read");
    const int64_t total = reader.frames();
    int count = segmentCount(total, reader.sampleRate(), options);

    LameSettings settings;
    settings.sampleRate = reader.sampleRate();
    settings.channels = reader.channels();
    settings.preset = options.preset;
    settings.disableReservoir = true;
    // Encoders are made one after the other on this thread (LAME fills shared tables then).
    std::vector<Segment> segs(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        settings.writeInfoTag = k == 0;
        auto created = LameEncoder::create(settings);
        if (!created) return created.failure();
        segs[static_cast<size_t>(k)].encoder = std::move(created.value());
    }
    const LameEncoder& first = *segs[0].encoder;
    // Segments line up only when every encoder frames the input itself, 1152 samples at a time.
    const bool sameGrid =
        first.frameSamples() == kFrameSamples && first.outputSampleRate() == reader.sampleRate();
    if (!sameGrid && count > 1) {
        segs.resize(1);
        count = 1;
    }

    // Cuts on frame boundaries; segment k keeps the frames of [cut k, cut k+1).
    std::vector<int64_t> cuts(static_cast<size_t>(count) + 1);
    for (int k = 0; k <= count; ++k) {
        const double at = static_cast<double>(total) * k / count / kFrameSamples;
        cuts[static_cast<size_t>(k)] =
            k == count ? total : static_cast<int64_t>(std::llround(at)) * kFrameSamples;
    }
    Shared sh{reader, options};
    const int64_t overlap = int64_t{options.overlapFrames};
    for (int k = 0; k < count; ++k) {
        Segment& s = segs[static_cast<size_t>(k)];
        const int64_t cut = cuts[static_cast<size_t>(k)];
        s.feedFrom = std::max<int64_t>(0, cut - int64_t{options.preRollFrames} * kFrameSamples);
        s.firstFrame = s.feedFrom / kFrameSamples;
        s.skip = k == 0 ? 1 : 0;
        const bool last = k == count - 1;
        const int64_t next = cuts[static_cast<size_t>(k) + 1];
        s.feedTo = last ? total : std::min(total, next + (overlap + options.postRollFrames) * kFrameSamples);
        sh.totalFed += s.feedTo - s.feedFrom;
    }

    std::vector<size_t> all(segs.size());
    for (size_t k = 0; k < segs.size(); ++k) all[k] = k;
    runSegments(sh, segs, all);
    if (auto run = checkRun(sh, segs); !run) return run.failure();

    // Joins: segment k runs from joins[k] to joins[k + 1].
    std::vector<int64_t> joins;
    auto unsettled = findJoins(segs, cuts, overlap, joins);
    if (!unsettled.empty()) {
        // Once more with a longer run-in for the segments after those joins, made the same way.
        sh.report = false;
        result.retriedJoins = static_cast<int>(unsettled.size());
        for (size_t k : unsettled) {
            Segment& s = segs[k];
            const int64_t longer = int64_t{options.preRollFrames} * kRetryPreRollFactor * kFrameSamples;
            s.feedFrom = std::max<int64_t>(0, cuts[k] - longer);
            s.firstFrame = s.feedFrom / kFrameSamples;
            s.mp3.clear();
            s.offsets.clear();
            settings.writeInfoTag = false;
            auto created = LameEncoder::create(settings);
            if (!created) return created.failure();
            s.encoder = std::move(created.value());
        }
        runSegments(sh, segs, unsettled);
        if (auto run = checkRun(sh, segs); !run) return run.failure();
        unsettled = findJoins(segs, cuts, overlap, joins);
        for (size_t k : unsettled)
            Log::warning("MP3 encoder: segments did not settle at frame " +
                         std::to_string(cuts[k] / kFrameSamples));
        result.unsettledJoins = static_cast<int>(unsettled.size());
    }
    std::vector<std::span<const uint8_t>> kept;
    for (size_t k = 0; k < segs.size(); ++k) {
        if (joins[k] < segs[k].firstFrame || joins[k + 1] > segs[k].endFrame() || joins[k] > joins[k + 1]) {
            return Failure::of("MP3 encoder: a segment made fewer frames than it covers");
        }
        kept.push_back(segs[k].frames(joins[k], joins[k + 1]));
    }

    std::vector<uint8_t> tag = first.infoTagFrame();
    if (tag.empty() || segs[0].offsets.size() < 2 || segs[0].offsets[1] != tag.size()) {
        return Failure::of("MP3 encoder: LAME made no info tag frame");
    }
    Mp3InfoTag::Stream stream;
    stream.inputFrames = total;
    stream.encoderDelay = first.encoderDelay();
    stream.samplesPerFrame = first.frameSamples();
    for (const auto& span : kept) {
        stream.audioBytes += span.size();
        stream.audioCrc = Mp3InfoTag::crc16(span, stream.audioCrc);
        for (size_t at = 0; at < span.size();) {
            const auto h = Mp3FrameHeader::parse(span.subspan(at));
            stream.frameKbps.push_back(h->bitrateKbps);
            stream.lastModeExtension = h->modeExtension;
            at += h->length;
        }
    }
    if (sameGrid) {
        if (auto rewritten = Mp3InfoTag::rewrite(tag, stream); !rewritten) return rewritten.failure();
    }

    OutputFile out;
    bool written = out.open(mp3Path) && out.write(tag);
    for (const auto& span : kept) written = written && out.write(span);
    if (!out.close() || !written) return Failure::of(out.error());
    if (options.progress) options.progress->store(1.0);
    result.segments = count;
    result.mp3Frames = static_cast<int64_t>(stream.frameKbps.size());
    result.bytes = out.size();
    return result;
}

}  // namespace vz::platform
