/*
 * Simulates a microphone by producing one sample per frame of audio output, so captures are
 * repeatable. The main thread starts and ends a capture by publishing or withdrawing the ring
 * pointer in active_. The audio side enters through onFinalMix() or pump(), and capture() then
 * pulls samples from nextSample() in pieces and writes them to the published ring, if there is
 * one. busy_ lets end() wait until the audio side has let go of the ring. Each block closes with a
 * stamp from which sampleAtSeconds() turns a time into a sample number.
 */
#include "platform/mic/headless/HeadlessMicBackend.h"

#include <cmath>
#include <numbers>
#include <thread>

#include "platform/audio/AudioFormat.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/core/Log.h"
#include "platform/mic/MicRing.h"

namespace vz::platform {

namespace {
constexpr int kPiece = 1024;
}

HeadlessMicBackend::HeadlessMicBackend(HeadlessMicSource source)
    : source_(std::move(source)), block_(kPiece) {
    if (source_.kind == HeadlessMicSource::Kind::File) {
        auto decoded = AudioDecoder::decodeFileAs(source_.file, AudioFormat::kSampleRate, 1);
        if (decoded) {
            file_.reserve(decoded->samples.size());
            // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
            for (int16_t s : decoded->samples) file_.push_back(static_cast<float>(s) / 32768.0f);
        } else {
            sourceReady_ = false;
            Log::error("Microphone: cannot read " + source_.file + "; the headless microphone hears silence");
        }
    }
    if (source_.kind == HeadlessMicSource::Kind::Loopback) {
        // One slot per sample of delay: 10 ms at 44100 Hz gives 441. A negative delay counts as 0,
        // which leaves the line empty, and nextSample() then returns the mix undelayed.
        const auto n = static_cast<size_t>(
            std::lround(std::max(source_.loopbackDelayMs, 0) * (AudioFormat::kSampleRate / 1000.0)));
        delay_.assign(n, 0.0f);
    }
}

HeadlessMicBackend::~HeadlessMicBackend() { end(kDeviceName); }

std::vector<std::string> HeadlessMicBackend::devices() {
    if (source_.kind == HeadlessMicSource::Kind::None || unplugged_.load()) return {};
    return {kDeviceName};
}

std::shared_ptr<MicRing> HeadlessMicBackend::start(const std::string& device, int seconds, int frequency) {
    end(kDeviceName);
    if (device != kDeviceName || source_.kind == HeadlessMicSource::Kind::None || unplugged_.load()) {
        Log::error("Microphone: no device \"" + device + "\" to capture from");
        return nullptr;
    }
    if (frequency != AudioFormat::kSampleRate)
        Log::warning("Microphone: the headless microphone captures at 44100 Hz only; asked for " +
                     std::to_string(frequency));
    ring_ = std::make_shared<MicRing>(frequency, std::max(seconds, 1) * frequency);
    // The flag goes up before the ring is published, so a block that sees the new ring does not
    // run ahead of the rewind.
    restart_.store(true, std::memory_order_relaxed);
    active_.store(ring_.get(), std::memory_order_seq_cst);
    return ring_;
}

void HeadlessMicBackend::end(const std::string& device) {
    if (device != kDeviceName || !ring_) return;
    // The pointer is withdrawn first and busy_ awaited second. capture() raises busy_ before it
    // loads active_, all sequentially consistent, so either it sees null or this loop sees it
    // busy. Only then may the ring be released.
    active_.store(nullptr, std::memory_order_seq_cst);
    while (busy_.load(std::memory_order_seq_cst)) std::this_thread::yield();
    ring_.reset();
}

bool HeadlessMicBackend::isRecording(const std::string& device) const {
    return device == kDeviceName && ring_ != nullptr && !unplugged_.load();
}

void HeadlessMicBackend::unplug() {
    unplugged_.store(true);
    // ring_ stays held, so end() can still wait for the audio side before releasing it.
    active_.store(nullptr, std::memory_order_seq_cst);
}

void HeadlessMicBackend::setPermission(bool granted, bool grantedOnRequest) {
    permission_ = granted;
    grantOnRequest_ = grantedOnRequest;
}

// Extrapolates from the last stamp at one sample per output frame. With 44100 frames heard and
// 10000 samples written, 1.5 s is frame 66150, hence sample 10000 + 66150 - 44100 = 32050. An odd
// or changed version means the pair was being rewritten, so it is read again.
int64_t HeadlessMicBackend::sampleAtSeconds(double seconds) const {
    int64_t frames = 0, written = 0;
    for (;;) {
        const uint32_t v = stampVersion_.load(std::memory_order_acquire);
        if (v & 1u) continue;
        frames = stampFrames_.load(std::memory_order_acquire);
        written = stampWritten_.load(std::memory_order_acquire);
        if (stampVersion_.load(std::memory_order_relaxed) == v) break;
    }
    return written + std::llround(seconds * AudioFormat::kSampleRate) - frames;
}

void HeadlessMicBackend::onFinalMix(const float* samples, int frames, int channels) {
    capture(samples, frames, channels);
}

void HeadlessMicBackend::pump(int frames) { capture(nullptr, frames, 0); }

float HeadlessMicBackend::nextSample(const float* mix, int frame, int channels) {
    switch (source_.kind) {
        case HeadlessMicSource::Kind::Tone: {
            const float v = source_.toneLevel * static_cast<float>(std::sin(phase_));
            phase_ += 2 * std::numbers::pi * source_.toneHz / AudioFormat::kSampleRate;
            // Wrapping keeps the phase small, so sin() does not lose precision over a long run.
            if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
            return v;
        }
        case HeadlessMicSource::Kind::File:
            return fileAt_ < file_.size() ? file_[fileAt_++] : 0.0f;
        case HeadlessMicSource::Kind::Loopback: {
            float heard = 0;
            if (mix && channels > 0) {
                for (int c = 0; c < channels; ++c) heard += mix[frame * channels + c];
                heard /= static_cast<float>(channels);
            }
            if (delay_.empty()) return heard;
            // The slot holds what was heard delay_.size() calls ago; it is read before the new
            // sample overwrites it.
            const float out = delay_[delayAt_];
            delay_[delayAt_] = heard;
            delayAt_ = (delayAt_ + 1) % delay_.size();
            return out;
        }
        case HeadlessMicSource::Kind::None:
            break;
    }
    return 0.0f;
}

void HeadlessMicBackend::capture(const float* mix, int frames, int channels) {
    busy_.store(true, std::memory_order_seq_cst);
    MicRing* ring = active_.load(std::memory_order_seq_cst);
    if (restart_.exchange(false, std::memory_order_relaxed)) fileAt_ = 0;
    // The loop back line hears the mix even between captures, as a room would.
    for (int done = 0; done < frames;) {
        const int n = std::min(kPiece, frames - done);
        for (int i = 0; i < n; ++i) block_[static_cast<size_t>(i)] = nextSample(mix, done + i, channels);
        if (ring) ring->write(block_.data(), n);
        done += n;
    }
    // Frames count even when no ring is active, so the stamp stays on the output clock between
    // captures. The version is odd while the two values change.
    framesSeen_ += frames;
    stampVersion_.fetch_add(1, std::memory_order_acq_rel);
    stampFrames_.store(framesSeen_, std::memory_order_release);
    stampWritten_.store(ring ? ring->written() : 0, std::memory_order_release);
    stampVersion_.fetch_add(1, std::memory_order_release);
    busy_.store(false, std::memory_order_release);
}

}  // namespace vz::platform
