#pragma once
// Records the engine's final mix (after its limit to -1..1) into a 16-bit stereo WAV file while
// it plays: the high-quality export's recorder, held by the application root as `oar`.
//
// Threads: StartRecording / StopRecording / the queries are main-thread only. onFinalMix runs on
// the audio thread; it never allocates, locks, logs or does I/O: it copies the block into a
// preallocated slot and hands the slot to the writer thread through a lock-free ring. The writer
// thread converts (clamped to -1..1) and appends to the file. A device pulled by its caller
// (headless, faster than real time) waits for a free slot instead; a recording that lost frames
// all the same has a gap and is refused at the stop. StopRecording detaches from the
// engine (which returns only once a block in progress is done), lets the writer finish every
// handed-over block, then fills in the header. The file is written under a temporary name in
// the same folder and renamed into place only when complete, so a failed recording never
// leaves a truncated file under the final name.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/FinalMixTap.h"
#include "platform/audio/SpscQueue.h"
#include "platform/core/Result.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class AudioEngine;
}

namespace vz::comp {

class OutputAudioRecorder : public platform::Component, public platform::FinalMixTap {
public:
    static constexpr int headerSize = 44;
    // Ring capacity: slots of kSlotFrames frames; 96 x 2048 frames is about 4.5 s at 44100 Hz.
    static constexpr int kSlotFrames = 2048;
    static constexpr int kSlots = 96;

    // The engine whose final mix is recorded; null: the app's engine.
    platform::AudioEngine* engine = nullptr;
    // The engine's output rate, read when the component is created.
    int outputRate = 44100;
    // The path given to the last start.
    std::string fileName;

    ~OutputAudioRecorder() override;

    // Starts recording into `recordFileName` (absolute). Fails, logged, when a recording runs
    // already (it continues into its first file) or the file cannot be created.
    platform::Result<void> StartRecording(const std::string& recordFileName);
    // Stops, completes the header and puts the file in place. Fails, logged, when nothing was
    // recording, the file could not be written completely or frames were lost (nothing is left
    // behind then).
    platform::Result<void> StopRecording();
    bool IsRecording() const { return recOutput_.load(std::memory_order_acquire); }

    // Frames written by the last recording, and frames lost because the writer fell behind.
    int64_t recordedFrames() const { return recordedFrames_; }
    int64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

    // Audio thread.
    void onFinalMix(const float* samples, int frames, int channels) override;

    void awake() override;
    void onDestroy() override;

private:
    struct Block {
        int slot = 0;
        int samples = 0;
    };
    platform::AudioEngine& audio();
    platform::Result<void> StartWriting(const std::string& absoluteFilename);
    // Writer thread: converts one block and appends it.
    void ConvertAndWrite(const float* dataSource, int samples);
    void writerLoop();
    // Audio thread of a caller-pulled device: waits for the writer to free a slot.
    bool waitForSlot(int& slot);
    platform::Result<void> WriteHeader();
    void abandonFile();

    std::vector<float> pool_;  // kSlots x kSlotFrames x 2 floats
    std::unique_ptr<platform::SpscQueue<Block>> filled_;
    std::unique_ptr<platform::SpscQueue<int>> free_;
    std::vector<uint8_t> bytes_;  // writer thread's conversion buffer
    std::atomic<bool> recOutput_{false};
    std::atomic<bool> stopWriter_{false};
    std::atomic<bool> writeFailed_{false};
    bool waitWhenFull_ = false;  // set before the tap is added; read on the audio thread
    std::atomic<int64_t> dropped_{0};
    std::thread writer_;
    std::FILE* fileStream_ = nullptr;
    std::string finalPath_, tempPath_;
    int64_t dataBytes_ = 0;  // writer thread while recording
    int64_t recordedFrames_ = 0;
};

}  // namespace vz::comp
