#include "export/StemNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orlenti::Vesmira::comp::TrackList {

namespace {
bool refused(unsigned char c) { return c < 0x20 || c == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr; }
bool trimmed(char c) { return c == ' ' || c == '.' || c == '\t'; }
// The longest prefix of `s` of at most `bytes` bytes that ends between two UTF-8 characters.
std::string cutAt(const std::string& s, size_t bytes) {
    if (s.size() <= bytes) return s;
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}
}  // namespace

std::string StemNames::folderFor(const std::string& mp3FileName) {
    std::string stem = mp3FileName;
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    return stem + " stems";
}

std::string StemNames::safePart(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += refused(static_cast<unsigned char>(c)) ? '_' : c;
    size_t a = 0, b = out.size();
    while (a < b && trimmed(out[a])) ++a;
    while (b > a && trimmed(out[b - 1])) --b;
    return out.substr(a, b - a);
}

std::string StemNames::fileName(int row, const std::vector<std::string>& groups) {
    std::string names;
    std::vector<std::string> seen;
    for (const auto& g : groups) {
        std::string part = safePart(g);
        if (part.empty() || std::find(seen.begin(), seen.end(), part) != seen.end()) continue;
        if (!names.empty()) names += " + ";
        names += part;
        seen.push_back(std::move(part));
    }
    names = safePart(cutAt(names, MAX_GROUPS_BYTES));
    if (names.empty()) names = "Track";
    char number[16];
    std::snprintf(number, sizeof number, "%02d", row + 1);
    return std::string(number) + " " + names + ".mp3";
}

}  // namespace orlenti::Vesmira::comp::TrackList
