#pragma once
// The one format the engine mixes in: 44100 Hz, interleaved stereo float at the device,
// int16 in clips.
namespace vz::platform {

struct AudioFormat {
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
};

}  // namespace vz::platform
