#pragma once
// The pixel size an image file says it has, read from its header without decoding it: a small
// file can promise an image of gigabytes, so what decodes is checked first.
#include <cstddef>
#include <cstdint>

namespace vz::platform {

class ImageHeader {
public:
    // A PNG's IHDR size; false when `data` is no PNG.
    static bool pngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
};

}  // namespace vz::platform
