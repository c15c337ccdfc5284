#pragma once
// Procedural images of the app's own look (no binary art in the repository).
#include "platform/render/Image.h"

namespace vz::scenes {

class Art {
public:
    // A ring with a gap, white on transparent, for spinners.
    static platform::ImagePtr spinnerRing(int size);
    // A vertical gradient between two RGBA colours.
    static platform::ImagePtr gradient(int w, int h, uint32_t top, uint32_t bottom);
    // A horizontal gradient between two RGBA colours.
    static platform::ImagePtr sideGradient(int w, int h, uint32_t left, uint32_t right);
};

}  // namespace vz::scenes
