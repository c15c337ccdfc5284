#pragma once
// Pictures of sound for checking a pack by eye: one strip per loop, time across (bar lines
// marked), frequency up on a log scale from 30 Hz to 16 kHz, level as brightness.
#include <filesystem>
#include <string>
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class SpectrogramPainter {
public:
    struct Strip {
        std::string label;  // not drawn; kept for the caller's legend
        const StereoBuffer* audio = nullptr;
    };

    // Strips are drawn one above the other, each `stripHeight` high, over the same time span (the
    // longest strip; shorter ones repeat, as loops would). Writes a PNG.
    static bool paint(const std::vector<Strip>& strips, size_t barFrames, const std::filesystem::path& file,
                      std::string& error, int width = 1024, int stripHeight = 128);
};

}  // namespace vz::tools
