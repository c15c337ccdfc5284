#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/FinalMixTap.h"
#include "platform/audio/StreamingClip.h"
#include "platform/audio/TimelinePlan.h"

namespace vz::platform {

namespace {

// Maps 16-bit samples to float: -32768 becomes -1.0 and 32767 just under 1.0.
constexpr float kScale = 1.0f / 32768.0f;

// Adds `n` frames of plain samples `src` (`ch` channels) into stereo `dst`, times gain.
inline void addSamples(const int16_t* src, int ch, int64_t n, float g, float* dst) {
    if (ch == 2) {
        for (int64_t i = 0; i < n * 2; ++i) dst[i] += src[i] * g;
    } else {
        for (int64_t i = 0; i < n; ++i) {
            float v = src[i] * g;
            dst[2 * i] += v;
            dst[2 * i + 1] += v;
        }
    }
}

// Calls add(samples, frames, done) over frames [from, from + n) of `clip`: at once for a plain
// clip, a block at a time (decoded on the stack) for a compact one.
template <typename Add>
inline void forClipFrames(const AudioClip& clip, int64_t from, int64_t n, Add add) {
    if (!clip.compact()) {
        add(clip.frameData(Frames(from)), n, int64_t{0});
        return;
    }
    int16_t chunk[PcmBlocks::kBlockFrames * 2];
    for (int64_t done = 0; done < n;) {
        const int64_t take = std::min<int64_t>(n - done, PcmBlocks::kBlockFrames);
        clip.read(from + done, take, chunk);
        add(chunk, take, done);
        done += take;
    }
}

// Adds `n` frames of `clip` from frame `from` into stereo `dst`, times gain.
inline void addFrames(const AudioClip& clip, int64_t from, int64_t n, float g, float* dst) {
    const int ch = clip.channels();
    forClipFrames(clip, from, n, [&](const int16_t* src, int64_t k, int64_t done) {
        addSamples(src, ch, k, g, dst + done * 2);
    });
}

// The gain of `s` at frame `i` of the block being rendered.
inline float rampGain(const Mixer::SourceSlot& s, int64_t i) {
    const int64_t k = s.rampDone + i;
    if (k >= Mixer::kGainRampFrames) return s.rampTo;
    return s.rampFrom +
           (s.rampTo - s.rampFrom) * (static_cast<float>(k) / static_cast<float>(Mixer::kGainRampFrames));
}

// addFrames with the gain of `s` ramping: `at` is the block frame of dst[0].
inline void addFramesRamped(const AudioClip& clip, int64_t from, int64_t n, const Mixer::SourceSlot& s,
                            int64_t at, float* dst) {
    const int ch = clip.channels();
    forClipFrames(clip, from, n, [&](const int16_t* src, int64_t k, int64_t done) {
        for (int64_t i = 0; i < k; ++i) {
            const float g = rampGain(s, at + done + i) * kScale;
            dst[2 * (done + i)] += src[i * ch] * g;
            dst[2 * (done + i) + 1] += src[i * ch + ch - 1] * g;
        }
    });
}

// Samples of a clip by frame for the interpolating path, which walks frames in order: a plain
// clip's directly, a compact clip's through the last two blocks decoded.
class ClipFrames {
public:
    explicit ClipFrames(const AudioClip& clip)
        : clip_(clip), plain_(clip.frameData(Frames(0))), ch_(clip.channels()) {}
    int16_t at(int64_t frame, int c) {
        if (plain_) return plain_[frame * ch_ + c];
        const int64_t b = frame / PcmBlocks::kBlockFrames;
        int k = block_[0] == b ? 0 : block_[1] == b ? 1 : -1;
        if (k < 0) {
            k = next_;
            next_ ^= 1;
            const int64_t first = b * PcmBlocks::kBlockFrames;
            clip_.read(first, std::min<int64_t>(PcmBlocks::kBlockFrames, clip_.frames().count() - first),
                       buf_[k]);
            block_[k] = b;
        }
        return buf_[k][(frame - b * PcmBlocks::kBlockFrames) * ch_ + c];
    }

private:
    const AudioClip& clip_;
    const int16_t* plain_;
    int ch_;
    int64_t block_[2] = {-1, -1};
    int next_ = 0;
    int16_t buf_[2][PcmBlocks::kBlockFrames * 2];
};

}  // namespace

Mixer::Mixer() : queue_(kQueueCapacity) {}

int Mixer::allocateSource() {
    int n = sourceCount_.load(std::memory_order_relaxed);
    if (n >= kMaxSources) return -1;
    // The release store pairs with the acquire load in render(), which walks only the slots below
    // this count. Slots are not given back, so a number stays valid once returned.
    sourceCount_.store(n + 1, std::memory_order_release);
    return n;
}

int Mixer::allocateDirector() {
    int n = directorCount_.load(std::memory_order_relaxed);
    if (n >= kMaxDirectors) return -1;
    directorCount_.store(n + 1, std::memory_order_release);
    return n;
}

bool Mixer::push(MixerCommand& cmd) {
    // Checked here, on the main thread, where the caller is still on the stack.
    const bool forSource = cmd.op <= MixerCommand::Op::SourceStop;
    // forSource relies on the order of Op: the source operations come first and SourceStop is the
    // last of them. A new source operation must go before it.
    VZ_ASSERT(cmd.slot < (forSource ? sourceCount_ : directorCount_).load(std::memory_order_relaxed),
              "a mixer command names a slot that was not allocated for its kind");
    VZ_ASSERT(cmd.op != MixerCommand::Op::DirectorSeek ||
                  (cmd.frames >= 0 && cmd.frames < (int64_t(1) << (64 - FixedFrames::kFractionBits))),
              "a seek command is outside the timeline frames the 32.32 position can hold");
    VZ_ASSERT(cmd.op != MixerCommand::Op::DirectorSpeed || cmd.speed.raw() <= 8 * FixedFrames::unit().raw(),
              "a speed command is above the mixer's 8x limit");
    // The number is kept in nextSeq_ only after the queue took the command, so a full queue leaves
    // no gap. The first command gets 1, which leaves 0 to mean that nothing has been applied.
    cmd.seq = nextSeq_ + 1;
    if (!queue_.push(cmd)) return false;
    nextSeq_ = cmd.seq;
    return true;
}

bool Mixer::addTap(FinalMixTap* tap) {
    if (!tap) return false;
    // All places are searched for the tap before a free one is taken: with places {null, A},
    // adding A must find the second instead of filling the first.
    for (auto& t : taps_)
        if (t.load(std::memory_order_relaxed) == tap) return true;
    for (auto& t : taps_) {
        if (t.load(std::memory_order_relaxed) != nullptr) continue;
        t.store(tap, std::memory_order_seq_cst);
        return true;
    }
    return false;
}

// Must not be called from inside onFinalMix: tapBusy_ stays set until that call returns, so the
// wait would never end.
void Mixer::removeTap(FinalMixTap* tap) {
    if (!tap) return;
    for (auto& t : taps_)
        if (t.load(std::memory_order_relaxed) == tap) t.store(nullptr, std::memory_order_seq_cst);
    waitForTaps();
}

// One flag covers all taps, so this also waits for a call into a tap that is not being removed.
void Mixer::waitForTaps() const {
    // Pairs with render(): it marks itself busy, then reads the taps. With both sides sequentially
    // consistent, either render sees the change or we see it busy and wait for the block.
    while (tapBusy_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

void Mixer::setTap(FinalMixTap* tap) {
    if (setTap_ == tap) return;
    // The old tap goes first, so its place is free for the new one even when all others are taken.
    // If no place is found, setTap_ ends up null and the same tap can be tried again.
    if (setTap_) removeTap(setTap_);
    setTap_ = tap;
    if (tap && !addTap(tap)) setTap_ = nullptr;
}

void Mixer::drain() {
    MixerCommand cmd;
    while (queue_.pop(cmd)) {
        apply(cmd);
        lastSeq_ = cmd.seq;
    }
}

void Mixer::applyCommands() {
    drain();
    publish();
}

// The positions are stored before applied_, whose release store comes last: a thread that reads a
// sequence number through appliedSeq() then also sees positions at least that new.
void Mixer::publish() {
    int sources = sourceCount_.load(std::memory_order_acquire);
    int directors = directorCount_.load(std::memory_order_acquire);
    for (int i = 0; i < sources; ++i)
        sources_[i].publishedPos.store(sources_[i].pos, std::memory_order_relaxed);
    for (int i = 0; i < directors; ++i)
        directors_[i].publishedPos.store(directors_[i].pos.wholeFrames(), std::memory_order_relaxed);
    applied_.store(lastSeq_, std::memory_order_release);
}

void Mixer::apply(const MixerCommand& c) {
    switch (c.op) {
        case MixerCommand::Op::SourceClip:
        case MixerCommand::Op::SourceStream: {
            SourceSlot& s = source(c.slot);
            // At most one of clip and stream is set, and mixSource relies on that to pick its
            // path. A null pointer clears both.
            s.clip = c.op == MixerCommand::Op::SourceClip ? c.clip : nullptr;
            s.stream = c.op == MixerCommand::Op::SourceStream ? c.stream : nullptr;
            s.playing = false;
            s.pos = 0;
            // The play that was cut off counts as finished, so code watching finishedSeq for it is
            // not left waiting.
            s.finishedSeq.store(s.playSeq, std::memory_order_release);
            break;
        }
        case MixerCommand::Op::SourcePlay: {
            SourceSlot& s = source(c.slot);
            // frame_ is still the first output frame of the coming block, because render() drains
            // before it advances the count. It is stored ahead of playedSeq, so a reader that
            // acquires the new number also gets its start frame.
            s.playedAtFrame.store(frame_, std::memory_order_relaxed);
            s.playedSeq.store(c.seq, std::memory_order_release);
            // For a stream this resets just the count of frames played; the stream's own read
            // position stays where it is.
            s.pos = 0;
            s.playSeq = c.seq;
            s.playing = s.clip != nullptr || s.stream != nullptr;
            // With neither clip nor stream there is nothing to end later, so the play finishes at
            // once.
            if (!s.playing) s.finishedSeq.store(c.seq, std::memory_order_release);
            break;
        }
        case MixerCommand::Op::SourceStop: {
            SourceSlot& s = source(c.slot);
            s.playing = false;
            s.pos = 0;
            s.finishedSeq.store(s.playSeq, std::memory_order_release);
            break;
        }
        case MixerCommand::Op::DirectorPlan:
            // The position is kept even if it lies past the new plan's end; mixDirector wraps or
            // ends it in the next block that plays.
            director(c.slot).plan = c.plan;
            break;
        case MixerCommand::Op::DirectorPlay: {
            DirectorSlot& d = director(c.slot);
            // A play command to a director already running keeps its first start frame; after a
            // pause or stop a new one is recorded.
            if (!d.playing) d.playedAtFrame.store(frame_, std::memory_order_relaxed);
            d.playedSeq.store(c.seq, std::memory_order_release);
            d.playing = true;
            break;
        }
        case MixerCommand::Op::DirectorPause:
            director(c.slot).playing = false;
            break;
        case MixerCommand::Op::DirectorStop:
            director(c.slot).playing = false;
            director(c.slot).pos = FixedFrames();
            break;
        case MixerCommand::Op::DirectorSeek:
            director(c.slot).pos = FixedFrames::fromFrames(c.frames);
            break;
        case MixerCommand::Op::DirectorWrap:
            director(c.slot).loop = c.flag;
            break;
        case MixerCommand::Op::DirectorSpeed:
            director(c.slot).speed = c.speed;
            break;
        case MixerCommand::Op::DirectorManual:
            director(c.slot).manual = c.flag;
            break;
    }
}

void Mixer::startRamps(bool immediate) {
    const int sources = sourceCount_.load(std::memory_order_acquire);
    for (int i = 0; i < sources; ++i) {
        SourceSlot& s = sources_[static_cast<size_t>(i)];
        const float target = s.gain.load(std::memory_order_relaxed);
        if (immediate) {
            s.rampFrom = s.rampTo = target;
            s.rampDone = kGainRampFrames;
        } else if (target != s.rampTo) {
            s.rampFrom = rampGain(s, 0);  // from where a ramp under way has got to
            s.rampTo = target;
            s.rampDone = 0;
        }
    }
}

void Mixer::advanceRamps(int frames) {
    const int sources = sourceCount_.load(std::memory_order_acquire);
    for (int i = 0; i < sources; ++i) {
        SourceSlot& s = sources_[static_cast<size_t>(i)];
        s.rampDone = std::min(kGainRampFrames, s.rampDone + frames);
    }
}

void Mixer::render(float* out, int frames) {
    int directors = directorCount_.load(std::memory_order_acquire);
    // Nothing was heard through a track while no timeline played: a gain set meanwhile, even
    // together with the play, applies without a ramp.
    bool sounding = false;
    for (int i = 0; i < directors; ++i) sounding |= directors_[i].playing && !directors_[i].manual;
    drain();
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    int sources = sourceCount_.load(std::memory_order_acquire);
    directors = directorCount_.load(std::memory_order_acquire);
    startRamps(!sounding);
    for (int i = 0; i < sources; ++i) mixSource(sources_[i], out, frames);
    for (int i = 0; i < directors; ++i) mixDirector(directors_[i], out, frames);
    advanceRamps(frames);
    const bool limit = limiterWanted_.load(std::memory_order_acquire);
    if (limit != limiterOn_) {
        limiterOn_ = limit;
        limiter_.reset();
    }
    if (limiterOn_) limiter_.process(out, out, frames);
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);

    tapBusy_.store(true, std::memory_order_seq_cst);
    for (auto& t : taps_)
        if (FinalMixTap* tap = t.load(std::memory_order_seq_cst)) tap->onFinalMix(out, frames, 2);
    tapBusy_.store(false, std::memory_order_release);

    frame_ += frames;
    rendered_.store(frame_, std::memory_order_release);
    publish();
}

void Mixer::mixSource(SourceSlot& s, float* out, int frames) {
    if (!s.playing) return;
    float g = s.gain.load(std::memory_order_relaxed);
    if (s.clip) {
        // With 1000 clip frames, position 900 and a block of 256, n is 100; the position reaches
        // 1000 and the play finishes in this block. An empty clip finishes in its first block.
        int64_t n = std::min<int64_t>(frames, s.clip->frames().count() - s.pos);
        if (n > 0) addFrames(*s.clip, s.pos, n, g * kScale, out);
        s.pos += std::max<int64_t>(n, 0);
        if (s.pos >= s.clip->frames().count()) {
            s.playing = false;
            s.finishedSeq.store(s.playSeq, std::memory_order_release);
        }
    } else if (s.stream) {
        // A short read is not enough to end the play: when the decoder is merely late, the rest of
        // the block stays silent and the stream goes on. It ends once the input is complete and
        // the ring is empty.
        int64_t got = s.stream->mixInto(out, frames, g);
        s.pos += got;
        if (got < frames && s.stream->isDrained()) {
            s.playing = false;
            s.finishedSeq.store(s.playSeq, std::memory_order_release);
        }
    }
}

const Mixer::SourceSlot* Mixer::trackSlot(const TimelinePlan& plan, int track) const {
    const int slot = plan.trackSlot(track);
    return slot < 0 ? nullptr : &sources_[static_cast<size_t>(slot)];
}

void Mixer::mixDirector(DirectorSlot& d, float* out, int frames) {
    if (!d.playing || d.manual) return;
    const int64_t duration = d.plan ? d.plan->duration().count() : 0;
    int done = 0;
    while (done < frames) {
        if (duration <= 0) {
            if (d.loop) return;  // nothing to loop over: silence, position stays
        } else if (d.pos.reaches(duration)) {
            if (d.loop) {
                d.pos = d.pos.wrappedInto(duration);
                continue;
            }
        }
        if (duration <= 0 || d.pos.reaches(duration)) {
            d.pos = FixedFrames::fromFrames(duration);
            d.playing = false;
            d.endedSeq.store(lastSeq_, std::memory_order_relaxed);
            d.endCount.fetch_add(1, std::memory_order_release);
            return;
        }
        int64_t n = frames - done;
        if (!d.speed.isZero()) n = std::min(n, d.pos.stepsToReach(duration, d.speed));
        mixSpan(*d.plan, d.pos, d.speed, out + static_cast<size_t>(done) * 2, static_cast<int>(n), done);
        d.pos = d.pos.advancedBy(n, d.speed);
        done += static_cast<int>(n);
    }
}

void Mixer::mixSpan(const TimelinePlan& plan, FixedFrames pos, FixedFrames speed, float* out, int frames,
                    int at) {
    const auto& entries = plan.entries();
    if (speed == FixedFrames::unit() && pos.isWhole()) {
        // Whole frames at speed 1: every clip sample lands on exactly one output frame.
        const int64_t p = pos.wholeFrames();
        auto [first, last] = plan.candidates(p, p + frames);
        for (size_t i = first; i < last; ++i) {
            const auto& e = entries[i];
            int64_t a = std::max(p, e.start), b = std::min(p + frames, e.end);
            if (a >= b) continue;
            const SourceSlot* s = trackSlot(plan, e.track);
            if (s && s->rampDone + at + (a - p) < kGainRampFrames)
                addFramesRamped(*e.clip, a - e.start, b - a, *s, at + (a - p), out + (a - p) * 2);
            else
                addFrames(*e.clip, a - e.start, b - a, (s ? s->rampTo : 1.0f) * kScale, out + (a - p) * 2);
        }
        return;
    }
    // Any other speed: linear interpolation between neighbouring clip frames.
    const int64_t p0 = pos.wholeFrames();
    const int64_t p1 = pos.advancedBy(frames - 1, speed).wholeFrames() + 1;
    auto [first, last] = plan.candidates(p0, p1);
    for (size_t k = first; k < last; ++k) {
        const auto& e = entries[k];
        if (e.end <= p0) continue;
        int64_t iFrom, iTo;
        if (speed.isZero()) {
            bool inside = pos.reaches(e.start) && !pos.reaches(e.end);
            iFrom = 0;
            iTo = inside ? frames : 0;
        } else {
            iFrom = std::min<int64_t>(pos.stepsToReach(e.start, speed), frames);
            iTo = std::min<int64_t>(pos.stepsToReach(e.end, speed), frames);
        }
        const SourceSlot* slot = trackSlot(plan, e.track);
        ClipFrames src(*e.clip);
        const int ch = e.clip->channels();
        const int64_t clipFrames = e.clip->frames().count();
        for (int64_t i = iFrom; i < iTo; ++i) {
            const FixedFrames t = pos.advancedBy(i, speed);
            int64_t idx = t.wholeFrames() - e.start;
            float frac = t.fraction();
            bool hasNext = idx + 1 < clipFrames;
            const float g = (slot ? rampGain(*slot, at + i) : 1.0f) * kScale;
            for (int c = 0; c < 2; ++c) {
                int sc = ch == 2 ? c : 0;
                float s0 = src.at(idx, sc);
                float s1 = hasNext ? src.at(idx + 1, sc) : 0.0f;
                out[i * 2 + c] += (s0 + (s1 - s0) * frac) * g;
            }
        }
    }
}

}  // namespace vz::platform
