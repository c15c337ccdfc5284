#pragma once
// The app's icons: white SVG drawings in assets/icons, rasterised once and tinted where shown.
#include <string>

#include "platform/render/Image.h"

namespace vz::scenes {

class Icons {
public:
    // "play", "pause", "stop", "loop", "mic", "export", "trash", "back", "up", "packs", "tracks",
    // "more", "star", "lock", "undo", "redo". A missing file is logged once and gives null (a plain shape).
    static platform::ImagePtr get(const std::string& name);
};

}  // namespace vz::scenes
