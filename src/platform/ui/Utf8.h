#pragma once
// UTF-8 text as the text field edits it: by whole code points, never splitting a sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace vz::platform {

class Utf8 {
public:
    // `text` with every malformed sequence (bad lead or continuation bytes, overlong forms,
    // surrogates, values past U+10FFFF) and every control character below U+0020 (and DEL)
    // removed.
    static std::string sanitize(std::string_view text);
    // Byte index of the code point boundary before / after `at` (clamped to the text).
    static size_t prevBoundary(std::string_view text, size_t at);
    static size_t nextBoundary(std::string_view text, size_t at);
    // Number of code points of valid UTF-8 text.
    static size_t length(std::string_view text);
    // Byte length of the first `codePoints` code points.
    static size_t bytesOfFirst(std::string_view text, size_t codePoints);
    // `text` cut after `codePoints` code points, ending in "…" when anything was cut: what a
    // server or a stored record shows is bounded whatever it holds.
    static std::string shortened(std::string_view text, size_t codePoints);
};

}  // namespace vz::platform
