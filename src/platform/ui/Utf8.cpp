#include "platform/ui/Utf8.h"

#include <cstdint>

namespace vz::platform {
namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence at `i` and its code point; 0 when malformed.
size_t decodeAt(std::string_view s, size_t i, uint32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits; min is the smallest value that needs
        // that length.
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(cc)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // A value below min was written too long: C0 80 decodes to 0, under 0x80, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

std::string Utf8::sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = decodeAt(s, i, cp);
        if (n == 0) {
            ++i;  // drop the bad byte and resynchronise on the next one
            continue;
        }
        if (cp >= 0x20 && cp != 0x7F) out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

size_t Utf8::prevBoundary(std::string_view s, size_t at) {
    if (at > s.size()) at = s.size();
    if (at == 0) return 0;
    // Steps back at least one byte, then over continuation bytes. In 61 C3 A9, from 3 it passes A9
    // and stops at 1.
    size_t i = at - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

size_t Utf8::nextBoundary(std::string_view s, size_t at) {
    if (at >= s.size()) return s.size();
    size_t i = at + 1;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

size_t Utf8::length(std::string_view s) {
    size_t n = 0;
    // Every code point has exactly one byte that is not a continuation, so counting those is
    // enough.
    for (unsigned char c : s) n += !isContinuation(c);
    return n;
}

size_t Utf8::bytesOfFirst(std::string_view s, size_t codePoints) {
    size_t i = 0;
    while (codePoints-- > 0 && i < s.size()) i = nextBoundary(s, i);
    // Stops at the end of the text when it holds fewer code points than asked for.
    return i;
}

std::string Utf8::shortened(std::string_view s, size_t codePoints) {
    const size_t end = bytesOfFirst(s, codePoints);
    if (end >= s.size()) return std::string(s);
    return std::string(s.substr(0, end)) + "\xE2\x80\xA6";
}

}  // namespace vz::platform
