#include "platform/render/ImageHeader.h"

#include <algorithm>

namespace vz::platform {

bool ImageHeader::pngSize(const uint8_t* b, size_t n, uint32_t& w, uint32_t& h) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 24 || !std::equal(sig, sig + 8, b)) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    auto be32 = [&](size_t at) {
        return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
    };
    w = be32(16);
    h = be32(20);
    return true;
}

}  // namespace vz::platform
