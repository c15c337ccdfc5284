#pragma once
// Ogg Vorbis files through libvorbisenc directly (not libsndfile, which gives every stream a random
// serial number): the same audio always makes the same bytes, so a rebuild that changes nothing
// changes no SHA-256 in the manifests and clients download nothing again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class OggVorbisWriter {
public:
    // quality 0..1 (Vorbis VBR quality -0.1..1 scaled); `serial` names the Ogg stream.
    static bool write(const std::filesystem::path& file, const StereoBuffer& audio, double quality,
                      uint32_t serial, std::string& error);
};

}  // namespace vz::tools
