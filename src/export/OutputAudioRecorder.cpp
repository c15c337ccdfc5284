#include "export/OutputAudioRecorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <span>

#include "platform/audio/AudioEngine.h"
#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "platform/core/TempFile.h"
#include "platform/services/Engine.h"

namespace vz::comp {

using platform::Failure;
using platform::Log;
namespace fs = std::filesystem;

OutputAudioRecorder::~OutputAudioRecorder() {
    // Destroying a joinable std::thread ends the program, so a writer still running is joined, and
    // that before its file is closed.
    if (writer_.joinable()) {
        stopWriter_.store(true, std::memory_order_release);
        writer_.join();
    }
    if (fileStream_) std::fclose(fileStream_);
}

platform::AudioEngine& OutputAudioRecorder::audio() {
    return engine ? *engine : platform::Engine::instance().audio();
}

void OutputAudioRecorder::awake() {
    outputRate = audio().outputSampleRate();
    Log::info("OUTPUT Sample rate = " + std::to_string(outputRate));
    // 96 x 2048 x 2 = 393216 floats, about 1.5 MB; slot s starts at float s x 4096.
    pool_.assign(static_cast<size_t>(kSlots) * kSlotFrames * 2, 0.0f);
    filled_ = std::make_unique<platform::SpscQueue<Block>>(kSlots);
    free_ = std::make_unique<platform::SpscQueue<int>>(kSlots);
    // Room for one full slot: 2048 frames x 2 channels x 2 bytes = 8192 bytes.
    bytes_.resize(static_cast<size_t>(kSlotFrames) * 2 * 2);
}

void OutputAudioRecorder::onDestroy() {
    if (IsRecording()) static_cast<void>(StopRecording());  // a failure is logged; nobody waits for it
}

platform::Result<void> OutputAudioRecorder::StartRecording(const std::string& recordFileName) {
    fileName = recordFileName;
    if (IsRecording()) {
        Log::error("Recording is in progress already");
        return Failure::of("the recording could not start", "a recording is in progress already");
    }
    if (!filled_) awake();
    if (auto writing = StartWriting(recordFileName); !writing) return writing;
    // Every slot starts free; the ring is empty (the last stop drained it).
    Block b;
    while (filled_->pop(b)) {
    }
    int s;
    while (free_->pop(s)) {
    }
    for (int i = 0; i < kSlots; ++i) free_->push(i);
    dropped_.store(0, std::memory_order_relaxed);
    writeFailed_.store(false, std::memory_order_relaxed);
    stopWriter_.store(false, std::memory_order_relaxed);
    dataBytes_ = 0;
    recordedFrames_ = 0;
    waitWhenFull_ = !audio().device().realTime();
    writer_ = std::thread([this] { writerLoop(); });
    recOutput_.store(true, std::memory_order_release);
    if (!audio().addFinalMixTap(this)) {
        const auto failure = Failure::of("the engine's final mix has no free tap");
        Log::error("OutputAudioRecorder: " + failure.cause);
        recOutput_.store(false, std::memory_order_release);
        stopWriter_.store(true, std::memory_order_release);
        writer_.join();
        abandonFile();
        return failure;
    }
    return {};
}

platform::Result<void> OutputAudioRecorder::StartWriting(const std::string& absoluteFilename) {
    Log::info("WAV: " + absoluteFilename);
    finalPath_ = absoluteFilename;
    tempPath_ = platform::TempFile::temporaryPathFor(absoluteFilename);
    fileStream_ = std::fopen(tempPath_.c_str(), "wb");
    const uint8_t zeros[headerSize] = {};
    if (!fileStream_ || std::fwrite(zeros, 1, headerSize, fileStream_) != headerSize) {
        const std::string why = std::strerror(errno);
        const auto failure = Failure::of("cannot write " + absoluteFilename + ": " + why,
                                         "cannot write " + tempPath_ + ": " + why);
        Log::error("OutputAudioRecorder: " + failure.cause);
        abandonFile();
        return failure;
    }
    return {};
}

void OutputAudioRecorder::onFinalMix(const float* samples, int frames, int channels) {
    if (!recOutput_.load(std::memory_order_acquire) || !samples || frames <= 0) return;
    // The mix is interleaved stereo; the channel count is not needed beyond the sample count.
    int left = frames * (channels > 0 ? channels : 2);
    // Counts samples, not frames, and splits blocks larger than a slot: 3000 stereo frames are
    // 6000 samples, 4096 in the first slot and 1904 in the second.
    while (left > 0) {
        int slot;
        if (!free_->pop(slot) && !(waitWhenFull_ && waitForSlot(slot))) {
            // The rest of the block is given up and counted in frames: with 1904 samples left, 952
            // frames are added.
            dropped_.fetch_add(left / 2, std::memory_order_relaxed);
            return;
        }
        const int n = std::min(left, kSlotFrames * 2);
        std::memcpy(pool_.data() + static_cast<size_t>(slot) * kSlotFrames * 2, samples,
                    static_cast<size_t>(n) * sizeof(float));
        filled_->push(Block{slot, n});  // cannot fail: it holds as many entries as there are slots
        samples += n;
        left -= n;
    }
}

bool OutputAudioRecorder::waitForSlot(int& slot) {
    // Only for a caller-pulled device: the writer drains a slot in well under a millisecond, so
    // seconds without one mean it is gone (a refused write stops nothing, it only stops storing).
    for (int i = 0; i < 5000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (free_->pop(slot)) return true;
    }
    // Reached after 5000 sleeps of at least 1 ms, so five seconds or more; the caller then counts
    // the rest of its block as dropped.
    return false;
}

void OutputAudioRecorder::ConvertAndWrite(const float* dataSource, int samples) {
    // After one failed write nothing more is appended, but writerLoop keeps returning slots, so
    // the audio side does not run dry.
    if (writeFailed_.load(std::memory_order_relaxed)) return;
    platform::WavHeader::toPcm16Bytes({dataSource, static_cast<size_t>(samples)}, bytes_.data());
    const size_t len = static_cast<size_t>(samples) * 2;
    if (std::fwrite(bytes_.data(), 1, len, fileStream_) != len) {
        writeFailed_.store(true, std::memory_order_relaxed);
        return;
    }
    dataBytes_ += static_cast<int64_t>(len);
}

void OutputAudioRecorder::writerLoop() {
    for (;;) {
        Block b;
        if (filled_->pop(b)) {
            ConvertAndWrite(pool_.data() + static_cast<size_t>(b.slot) * kSlotFrames * 2, b.samples);
            free_->push(b.slot);
            continue;
        }
        // Stop is asked only after the engine let go of the tap: the ring holds all there is.
        if (stopWriter_.load(std::memory_order_acquire)) {
            // A block may have been pushed between the empty pop above and the reading of the
            // flag. Only a second empty pop, made after the flag was seen, proves that nothing is
            // left.
            if (!filled_->pop(b)) return;
            ConvertAndWrite(pool_.data() + static_cast<size_t>(b.slot) * kSlotFrames * 2, b.samples);
            free_->push(b.slot);
            continue;
        }
        // Polling spares the audio thread a wake-up call. At 44100 Hz a full slot lasts about 46
        // ms, so a 2 ms pause costs little of the ring.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

platform::Result<void> OutputAudioRecorder::StopRecording() {
    if (!IsRecording()) {
        Log::error("OutputAudioRecorder: not recording");
        return Failure::of("the recording could not be written", "stopped while not recording");
    }
    recOutput_.store(false, std::memory_order_release);
    // Returns only once a block being handed over is complete.
    audio().removeFinalMixTap(this);
    stopWriter_.store(true, std::memory_order_release);
    if (writer_.joinable()) writer_.join();
    const int64_t lost = dropped_.load(std::memory_order_relaxed);
    if (lost > 0) {
        // The file would have a gap where the frames were: a song that skips is not a recording.
        const auto failure =
            Failure::of("the recording lost " + std::to_string(lost) + " frames: the disk could not keep up");
        Log::error("OutputAudioRecorder: " + failure.cause);
        abandonFile();
        return failure;
    }
    if (writeFailed_.load(std::memory_order_relaxed)) {
        const auto failure = Failure::of("cannot write " + finalPath_ + ": the disk refused the recording");
        Log::error("OutputAudioRecorder: " + failure.cause);
        abandonFile();
        return failure;
    }
    return WriteHeader();
}

platform::Result<void> OutputAudioRecorder::WriteHeader() {
    platform::WavHeader h;
    h.sampleRate = outputRate;
    h.channels = 2;
    h.bitsPerSample = 16;
    h.dataBytes = static_cast<uint32_t>(dataBytes_);
    const auto bytes = h.bytes();
    bool ok = std::fflush(fileStream_) == 0 && std::fseek(fileStream_, 0, SEEK_SET) == 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), fileStream_) == bytes.size();
    ok = (std::fclose(fileStream_) == 0) && ok;
    fileStream_ = nullptr;
    std::error_code ec;
    if (ok) fs::rename(tempPath_, finalPath_, ec);
    if (!ok || ec) {
        const auto failure =
            Failure::of("cannot write " + finalPath_ + (ec ? ": " + ec.message() : std::string()));
        Log::error("OutputAudioRecorder: " + failure.cause);
        abandonFile();
        return failure;
    }
    recordedFrames_ = dataBytes_ / 4;
    return {};
}

// Works whether or not the stream is open. The error code keeps remove from throwing; a temporary
// file that cannot be deleted is not reported.
void OutputAudioRecorder::abandonFile() {
    if (fileStream_) std::fclose(fileStream_);
    fileStream_ = nullptr;
    std::error_code ec;
    if (!tempPath_.empty()) fs::remove(tempPath_, ec);
}

}  // namespace vz::comp
