#pragma once
// The in-memory voice WAV renderer: samples are appended to a memory buffer as 16-bit PCM and
// saved as a 16-bit stereo 44100 Hz WAV file in one go, header first. The voice recorder clears
// it when the microphone starts, appends each chunk as stereo and saves it when recording stops.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/scene/Component.h"

class AudioRenderer : public vz::platform::Component {
public:
    static constexpr int HEADER_SIZE = 44;
    static constexpr int BITS_PER_SAMPLE = 16;
    static constexpr int SAMPLE_RATE = 44100;

    // Channel count written into the header.
    int channels = 2;
    // Sample bytes (after Save, with the header in front of them).
    std::vector<uint8_t> outputStream;
    // The audio block handler writes passing blocks only while this is on; the voice path keeps
    // it off.
    bool Rendering = false;

    // Starts a new recording: an empty buffer.
    void Clear();
    // Appends every sample, converted, as one 16-bit value.
    void Write(const std::vector<float>& audioData);
    // Appends every sample twice (left, right): n mono samples become n stereo frames.
    void WriteMonoToStereo(const std::vector<float>& audioData);
    // Puts the header in front of the samples and writes the file, replacing one of that name.
    // Fails with "There is no audio data to save!" and no file when nothing was written, with
    // the reason when the file cannot be written (an existing file of that name is then left as
    // it was). An empty `filename` writes nothing and succeeds.
    vz::platform::Result<void> Save(const std::string& filename);
    // Engine audio block handler: while Rendering, takes the block's channel count and writes it.
    void OnAudioFilterRead(const std::vector<float>& data, int blockChannels);

    // Lines the recording up: drops `frames` whole frames from its start, or, when negative, puts
    // that many frames of silence in front. Before Save only.
    void ShiftStart(int64_t frames);
    // Whole frames written so far (before Save).
    int64_t frames() const;

    void awake() override { Clear(); }

private:
    void AddHeader();
};
