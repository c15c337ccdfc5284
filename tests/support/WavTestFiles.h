#pragma once
// WAV files for microphone and recording tests: a mono 16-bit file to feed the headless
// microphone, and the samples of a written file read back (after its 44-byte header).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codec/WavHeader.h"

namespace vz::test {

inline void writeMonoWav(const std::string& path, const std::vector<int16_t>& samples) {
    platform::WavHeader h;
    h.channels = 1;
    h.dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const auto head = h.bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// Interleaved samples after the header; empty when the file is missing or shorter than one.
inline std::vector<int16_t> wavSamples(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b{std::istreambuf_iterator<char>(f), {}};
    if (b.size() < platform::WavHeader::kSize) return {};
    std::vector<int16_t> s((b.size() - platform::WavHeader::kSize) / 2);
    std::memcpy(s.data(), b.data() + platform::WavHeader::kSize, s.size() * 2);
    return s;
}

}  // namespace vz::test
