#pragma once
// MP3 files through LAME (constant bit rate: previews are streamed).
#include <filesystem>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class Mp3Encoder {
public:
    static bool write(const std::filesystem::path& file, const StereoBuffer& audio, int kbps,
                      std::string& error);
};

}  // namespace vz::tools
