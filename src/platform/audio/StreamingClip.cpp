/*
 * Decodes an MP3 stream into a ring of stereo 16-bit frames at the engine rate, which mixInto()
 * empties on the consuming side. Encoded bytes enter through pushEncoded(), for a file from the
 * thread openFile() starts, and pass the type check, decoder and resampler before writePcm() waits
 * for room. written_ and read_ are running frame totals, each advanced by one side, and their
 * difference is the fill level. finishInput() or failInput() closes the input; what is already in
 * the ring can still be played.
 */
#include "platform/audio/StreamingClip.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "platform/codec/AudioFileType.h"
#include "platform/codec/Mp3StreamDecoder.h"
#include "platform/codec/Resampler.h"
#include "platform/core/Log.h"

namespace vz::platform {

namespace {
// Shorter beginnings are held in head_ until this many bytes are there to judge the type by.
constexpr size_t kSniffBytes = 16;
}

// Sizes are in frames, the ring in samples: a request for 1000 frames is raised to 4096 and
// allocates 8192 samples.
StreamingClip::StreamingClip(std::string name, Frames ringCapacity)
    : name_(std::move(name)),
      ring_(static_cast<size_t>(std::max<int64_t>(ringCapacity.count(), 4096)) * 2),
      capacity_(ring_.size() / 2),
      decoder_(std::make_unique<Mp3StreamDecoder>()) {}

StreamingClip::~StreamingClip() {
    // Cancelling must come before the join: a producer napping on a full ring leaves only when
    // cancelled, as nobody reads the ring any more.
    cancel();
    if (producer_.joinable()) producer_.join();
}

std::shared_ptr<StreamingClip> StreamingClip::create(std::string name, Frames ringCapacity) {
    return std::shared_ptr<StreamingClip>(new StreamingClip(std::move(name), ringCapacity));
}

// Returns before the file is opened, so a missing file shows up later as a failed stream, not as a
// null result.
std::shared_ptr<StreamingClip> StreamingClip::openFile(const std::string& path) {
    auto clip = create(path);
    // The thread uses only `this`; the destructor joins it before any member goes away.
    clip->producer_ = std::thread([raw = clip.get(), path] { raw->producerMain(path); });
    return clip;
}

void StreamingClip::producerMain(std::string path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failInput("cannot open " + path);
        return;
    }
    std::vector<char> buf(16384);
    while (!isCancelled()) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize got = in.gcount();
        // The bytes are pushed before the end is tested, because the last read usually delivers
        // some and sets eof together: 20000 bytes arrive as 16384 and then 3616.
        if (got > 0 && !pushEncoded(reinterpret_cast<const uint8_t*>(buf.data()), static_cast<size_t>(got)))
            return;
        // Tested before the general failure, since a short read at the end sets the fail bit too.
        if (in.eof()) {
            finishInput();
            return;
        }
        if (!in) {
            failInput("read error in " + path);
            return;
        }
    }
}

std::string StreamingClip::error() const { return hasFailed() ? error_ : std::string(); }

bool StreamingClip::isDrained() const {
    // An empty ring alone may just mean the decoder is behind. Completion is checked first because
    // no more frames are written after it.
    return inputComplete() &&
           read_.load(std::memory_order_acquire) >= written_.load(std::memory_order_acquire);
}

void StreamingClip::cancel() { cancelled_.store(true, std::memory_order_release); }

void StreamingClip::failInput(const std::string& why) {
    // The first outcome stands: a failure after the input is complete is ignored.
    if (inputComplete()) return;
    error_ = why;
    Log::warning("Stream " + name_ + ": " + why);
    // error_ is written before either flag, and failed_ before inputDone_, so whoever sees the
    // input as done can also see that it failed.
    failed_.store(true, std::memory_order_release);
    inputDone_.store(true, std::memory_order_release);
}

// False tells the caller to stop sending. True can also mean the bytes are merely held for the
// type check: of two chunks of 10 bytes, the first is kept and the second brings 20 to judge and
// decode.
bool StreamingClip::pushEncoded(const uint8_t* data, size_t size) {
    if (isCancelled() || inputComplete()) return false;
    if (!typeChecked_) {
        // Refuse what is not MP3 (an error page, a WAV) before mpg123 turns it into noise.
        head_.insert(head_.end(), data, data + size);
        if (head_.size() < kSniffBytes) return true;
        typeChecked_ = true;
        AudioFileType type = sniffAudioFileType(head_);
        if (type != AudioFileType::Mp3) {
            failInput(std::string("not an MP3 stream (") + audioFileTypeName(type) + ")");
            return false;
        }
        // head_ already includes the current chunk, so `data` is not fed a second time.
        std::vector<uint8_t> head = std::move(head_);
        head_.clear();
        if (!decoder_->feed(head.data(), head.size())) {
            failInput(decoder_->error());
            return false;
        }
    } else if (!decoder_->feed(data, size)) {
        failInput(decoder_->error());
        return false;
    }
    return decodePending(false);
}

void StreamingClip::finishInput() {
    if (inputComplete()) return;
    // Input that ended with fewer bytes than the type check waits for is judged on what there is.
    if (!typeChecked_ && !head_.empty()) {
        typeChecked_ = true;
        if (sniffAudioFileType(head_) != AudioFileType::Mp3) {
            failInput("not an MP3 stream");
            return;
        }
        decoder_->feed(head_.data(), head_.size());
        head_.clear();
    }
    // Without any input this is skipped and the stream completes empty.
    if (typeChecked_) decodePending(true);
    if (isCancelled()) return;
    inputDone_.store(true, std::memory_order_release);
}

bool StreamingClip::decodePending(bool endOfInput) {
    for (;;) {
        decoded_.clear();
        Mp3StreamDecoder::Status status = decoder_->decode(decoded_);
        if (status == Mp3StreamDecoder::Status::Error) {
            failInput(decoder_->error());
            return false;
        }
        // Only the decoder asking for more after the end of input marks the last piece; a format
        // change at that point still has audio behind it.
        bool last = endOfInput && status == Mp3StreamDecoder::Status::NeedMore;
        if (!decoded_.empty()) {
            int rate = decoder_->sampleRate(), channels = decoder_->channels();
            if (!resampler_ || rate != resamplerRate_ || channels != resamplerChannels_) {
                // The old resampler's tail is written before its successor starts, which keeps the
                // audio in order.
                if (resampler_ && !flushResampler()) return false;
                resampler_ = std::make_unique<Resampler>(rate, channels, AudioFormat::kSampleRate, 2);
                resamplerRate_ = rate;
                resamplerChannels_ = channels;
            }
            converted_.clear();
            if (!resampler_->process(decoded_.data(), static_cast<int64_t>(decoded_.size()) / channels, last,
                                     converted_)) {
                failInput("resampling failed");
                return false;
            }
            if (!writePcm(converted_.data(), static_cast<int64_t>(converted_.size()) / 2)) return false;
            // This call already drained the resampler, so dropping it keeps the check below from
            // flushing it again.
            if (last) resampler_.reset();
        }
        if (status == Mp3StreamDecoder::Status::FormatChanged) {
            if (resampler_ && !flushResampler()) return false;
            continue;
        }
        // Reached when the end brings no new samples but the resampler still holds a tail.
        if (last && resampler_) return flushResampler();
        return true;
    }
}

bool StreamingClip::flushResampler() {
    converted_.clear();
    bool ok = resampler_->process(nullptr, 0, true, converted_);
    resampler_.reset();
    if (!ok) {
        failInput("resampling failed");
        return false;
    }
    return writePcm(converted_.data(), static_cast<int64_t>(converted_.size()) / 2);
}

// Blocks while the ring is full, so it belongs on the producing thread. False means the stream was
// cancelled and the rest of the frames are dropped.
bool StreamingClip::writePcm(const int16_t* stereo, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        if (isCancelled()) return false;
        uint64_t w = written_.load(std::memory_order_relaxed);
        // Pairs with the release in mixInto(): frames counted as read have been copied out and may
        // be overwritten.
        uint64_t r = read_.load(std::memory_order_acquire);
        // With 4096 frames of capacity, 5000 written and 1000 read, 4000 are waiting and 96 fit.
        uint64_t room = capacity_ - (w - r);
        if (room == 0) {
            // The ring holds seconds of audio: a short nap costs nothing and never starves it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        uint64_t n = std::min<uint64_t>(room, static_cast<uint64_t>(frames - done));
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t at = ((w + i) % capacity_) * 2;
            ring_[at] = stereo[(done + i) * 2];
            ring_[at + 1] = stereo[(done + i) * 2 + 1];
        }
        // Published after the samples are in place, so the reader does not mix frames still being
        // written.
        written_.store(w + n, std::memory_order_release);
        done += static_cast<int64_t>(n);
    }
    return true;
}

int64_t StreamingClip::mixInto(float* out, int64_t frames, float gain) {
    uint64_t r = read_.load(std::memory_order_relaxed);
    uint64_t avail = written_.load(std::memory_order_acquire) - r;
    // Takes what is there and does not wait; on a short count the rest of `out` stays as it was.
    int64_t n = static_cast<int64_t>(std::min<uint64_t>(avail, static_cast<uint64_t>(frames)));
    const float g = gain / 32768.0f;
    for (int64_t i = 0; i < n; ++i) {
        uint64_t at = ((r + i) % capacity_) * 2;
        out[i * 2] += ring_[at] * g;
        out[i * 2 + 1] += ring_[at + 1] * g;
    }
    // Hands the space back only after the samples have been mixed.
    read_.store(r + static_cast<uint64_t>(n), std::memory_order_release);
    return n;
}

}  // namespace vz::platform
