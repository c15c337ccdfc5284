#include "voice/AudioRenderer.h"

#include <filesystem>

#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"

using namespace vz::platform;

void AudioRenderer::Clear() { outputStream = {}; }

void AudioRenderer::Write(const std::vector<float>& audioData) {
    const size_t at = outputStream.size();
    // Two bytes per sample. The resize comes before data() is taken, as it may move the buffer.
    outputStream.resize(at + audioData.size() * 2);
    WavHeader::toPcm16Bytes(audioData, outputStream.data() + at);
}

// Each mono sample becomes four bytes, two per channel. channels is not set here and must be 2 for
// the header to match.
void AudioRenderer::WriteMonoToStereo(const std::vector<float>& audioData) {
    size_t at = outputStream.size();
    outputStream.resize(at + audioData.size() * 4);
    for (float s : audioData) {
        // Unsigned, so the bytes split cleanly, low byte first as WAV needs: -2 is 0xFFFE, stored
        // as FE FF.
        const auto v = static_cast<uint16_t>(WavHeader::toPcm16(s));
        for (int c = 0; c < 2; ++c) {
            outputStream[at++] = static_cast<uint8_t>(v & 0xff);
            outputStream[at++] = static_cast<uint8_t>(v >> 8);
        }
    }
}

void AudioRenderer::OnAudioFilterRead(const std::vector<float>& data, int blockChannels) {
    if (!Rendering) return;
    channels = blockChannels;
    Write(data);
}

int64_t AudioRenderer::frames() const {
    // Stereo frames take 4 bytes, so 4000 bytes are 1000 frames. The minimum of 1 avoids dividing
    // by zero.
    const auto frameBytes = static_cast<size_t>(std::max(channels, 1)) * 2;
    return static_cast<int64_t>(outputStream.size() / frameBytes);
}

// Moves the start by whole frames, which keeps the channels aligned. In stereo, 100 cuts 400 bytes
// and -100 puts 400 zero bytes, silence, in front.
void AudioRenderer::ShiftStart(int64_t shift) {
    const auto frameBytes = static_cast<int64_t>(std::max(channels, 1)) * 2;
    if (shift > 0) {
        // Capped at the buffer's size, so a shift past the end empties it.
        const int64_t bytes =
            std::min<int64_t>(shift * frameBytes, static_cast<int64_t>(outputStream.size()));
        outputStream.erase(outputStream.begin(), outputStream.begin() + bytes);
    } else if (shift < 0) {
        outputStream.insert(outputStream.begin(), static_cast<size_t>(-shift * frameBytes), uint8_t{0});
    }
}

void AudioRenderer::AddHeader() {
    WavHeader h;
    h.channels = channels;
    h.sampleRate = SAMPLE_RATE;
    h.bitsPerSample = BITS_PER_SAMPLE;
    // Taken before the insert below, so the header's own bytes are not counted.
    h.dataBytes = static_cast<uint32_t>(outputStream.size());
    const auto head = h.bytes();
    outputStream.insert(outputStream.begin(), head.begin(), head.end());
}

vz::platform::Result<void> AudioRenderer::Save(const std::string& filename) {
    using vz::platform::Failure;
    if (outputStream.empty()) {
        Log::warning("There is no audio data to save!");
        return Failure::of("There is no audio data to save!", "the recording holds no samples");
    }
    AddHeader();
    if (!filename.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(filename, ec)) Log::warning("Overwriting " + filename + "...");
        // Written beside it and renamed over it, so a failed write leaves the old file whole.
        const std::string part = filename + ".part";
        OutputFile out;
        if (!out.open(part) || !out.write(outputStream) || !out.close()) {
            const std::string cause = "Cannot save " + filename + ": " + out.error();
            Log::error(cause);
            std::filesystem::remove(part, ec);
            return Failure::of(out.error(), cause);
        }
        std::filesystem::rename(part, filename, ec);
        if (ec) {
            const std::string cause = "Cannot save " + filename + ": " + ec.message();
            Log::error(cause);
            std::filesystem::remove(part, ec);
            return Failure::of(ec.message(), cause);
        }
        Log::info("Finished saving to " + filename + ".");
    }
    return {};
}
