/*
 * Checks relative paths, cuts them to their folder and joins them to a base URL. It works on text
 * alone and does not touch the file system.
 */
#include "platform/content/ContentPaths.h"

namespace vz::platform {

bool ContentPaths::isSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // `<=` gives a trailing slash one more round: for "a/" the second segment starts at 2, is
    // empty and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        // Read as unsigned, so UTF-8 bytes from 0x80 up are not taken for control characters.
        for (unsigned char c : seg) {
            if (c < 0x20 || c == 0x7f || c == '\\') return false;
        }
        start = end + 1;
    }
    return true;
}

std::string ContentPaths::folderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ContentPaths::url(std::string_view base, std::string_view relative) {
    static const char* hex = "0123456789ABCDEF";
    std::string out(base);
    if (!out.empty() && out.back() != '/') out += '/';
    // '%' is encoded too, so pass the raw path: "a b" becomes "a%20b", but an already encoded
    // "a%20b" would become "a%2520b".
    for (unsigned char c : relative) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace vz::platform
