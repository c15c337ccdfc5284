#pragma once
// Reading and writing audio files through libsndfile: any format it reads (WAV, FLAC, Ogg),
// resampled to 44100 Hz stereo with libsamplerate; 16-bit WAV out (Ogg: OggVorbisWriter).
#include <filesystem>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class AudioFile {
public:
    struct Info {
        long long frames = 0;
        int rate = 0;
        int channels = 0;
        int format = 0;  // libsndfile SF_FORMAT_* bits
    };

    static bool read(const std::filesystem::path& file, StereoBuffer& out, std::string& error);
    static bool info(const std::filesystem::path& file, Info& out, std::string& error);
    static bool writeWav(const std::filesystem::path& file, const StereoBuffer& audio, std::string& error);
};

}  // namespace vz::tools
