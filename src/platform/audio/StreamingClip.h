#pragma once
// Audio that arrives while it plays: MP3 bytes from a file or an HTTP body, decoded on the
// producer side into a lock-free PCM ring (44100 Hz stereo int16) that the audio thread drains.
//
// Threads:
//  - producer (one worker thread at a time): pushEncoded / finishInput / failInput. pushEncoded
//    decodes and waits (sleeping) while the ring is full; it returns false once the stream is
//    cancelled or failed, which tells an HTTP transfer to abort.
//  - audio thread: mixInto (through an AudioSource that plays the stream).
//  - main thread: create/openFile, cancel, and the status queries (any thread may read them).
// A stream plays once: what the audio thread has read is gone. Destroy it on the main thread
// (AudioSource hands it back there); the destructor cancels and joins a file producer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Frames.h"

namespace vz::platform {

class Mp3StreamDecoder;
class Resampler;

class StreamingClip {
public:
    // An empty stream for a producer the caller runs (an HTTP worker pushing the body).
    static std::shared_ptr<StreamingClip> create(std::string name, Frames ringCapacity = Frames(4 * 44100));
    // A stream whose own producer thread reads and decodes `path` in pieces.
    static std::shared_ptr<StreamingClip> openFile(const std::string& path);

    ~StreamingClip();
    StreamingClip(const StreamingClip&) = delete;
    StreamingClip& operator=(const StreamingClip&) = delete;

    // Producer thread. Encoded MP3 bytes in any split; false when cancelled or failed.
    bool pushEncoded(const uint8_t* data, size_t size);
    // Producer thread: no more bytes; flushes the decoder and resampler.
    void finishInput();
    // Producer thread: the source broke (network error, HTTP status); what was queued still plays.
    void failInput(const std::string& why);

    // Main thread: stop producing; a waiting pushEncoded returns false.
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // True once the producer said it is done (finished, failed or cancelled).
    bool inputComplete() const { return inputDone_.load(std::memory_order_acquire); }
    bool hasFailed() const { return failed_.load(std::memory_order_acquire); }
    // The failure reason; meaningful once hasFailed() is true.
    std::string error() const;
    // Frames decoded into the ring so far, and frames the audio thread has taken out.
    Frames framesDecoded() const {
        return Frames(static_cast<int64_t>(written_.load(std::memory_order_acquire)));
    }
    Frames framesPlayed() const {
        return Frames(static_cast<int64_t>(read_.load(std::memory_order_acquire)));
    }
    // Input complete and every decoded frame played.
    bool isDrained() const;
    const std::string& name() const { return name_; }

    // Audio thread: adds up to `frames` frames times `gain` into interleaved stereo `out`;
    // returns the frames taken (fewer on an underrun: the rest stays silent).
    int64_t mixInto(float* out, int64_t frames, float gain);

private:
    StreamingClip(std::string name, Frames ringCapacity);
    bool writePcm(const int16_t* stereo, int64_t frames);
    bool decodePending(bool endOfInput);
    bool flushResampler();
    void producerMain(std::string path);

    std::string name_;
    std::vector<int16_t> ring_;  // stereo frames
    uint64_t capacity_;
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> inputDone_{false};
    std::atomic<bool> failed_{false};
    std::string error_;  // written once by the producer before failed_ is set

    // Producer-side state.
    std::unique_ptr<Mp3StreamDecoder> decoder_;
    std::unique_ptr<Resampler> resampler_;
    int resamplerRate_ = 0, resamplerChannels_ = 0;
    std::vector<uint8_t> head_;  // first bytes, held until the type is known
    bool typeChecked_ = false;
    std::vector<int16_t> decoded_, converted_;
    std::thread producer_;
};

}  // namespace vz::platform
