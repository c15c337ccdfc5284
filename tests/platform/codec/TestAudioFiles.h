#pragma once
// Test audio made on the spot: sines written with libsndfile (WAV/Ogg/FLAC) and LAME (MP3).
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BuildDirs.h"

namespace vz::testaudio {

// An empty folder under the build tree, named after the running test.
inline std::filesystem::path freshTestDir(const std::string& prefix) {
    auto dir = std::filesystem::path(VZ_BINARY_DIR) / "test-tmp" /
               (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Interleaved int16 sine, a different frequency per channel so swaps show.
inline std::vector<int16_t> sine(int rate, int channels, int64_t frames, double hz = 441.0,
                                 double amp = 0.5) {
    std::vector<int16_t> s(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * channels + c] = static_cast<int16_t>(
                std::lround(amp * 32767.0 * std::sin(2.0 * M_PI * hz * (c + 1) * f / rate)));
    return s;
}

inline bool writeSndfile(const std::string& path, int format, int rate, int channels,
                         const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    // In blocks: libvorbis takes a whole write on its stack, and minutes of audio overflow it.
    constexpr sf_count_t kBlock = 4096;
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t n =
            sf_writef_short(f, samples.data() + done * channels, std::min(kBlock, frames - done));
        if (n <= 0) break;
        done += n;
    }
    sf_close(f);
    return done == frames;
}

// CBR MP3 with a LAME info tag (so decoders can trim the encoder delay and padding).
inline std::vector<uint8_t> encodeMp3(int rate, int channels, const std::vector<int16_t>& samples,
                                      int kbps = 192) {
    lame_global_flags* g = lame_init();
    lame_set_in_samplerate(g, rate);
    lame_set_num_channels(g, channels);
    lame_set_mode(g, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(g, kbps);
    lame_set_quality(g, 5);
    lame_init_params(g);
    int frames = static_cast<int>(samples.size() / channels);
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200));
    int n = 0;
    if (channels == 2) {
        n = lame_encode_buffer_interleaved(g, const_cast<short*>(samples.data()), frames, out.data(),
                                           static_cast<int>(out.size()));
    } else {
        n = lame_encode_buffer(g, samples.data(), samples.data(), frames, out.data(),
                               static_cast<int>(out.size()));
    }
    int tail = lame_encode_flush(g, out.data() + n, static_cast<int>(out.size()) - n);
    out.resize(static_cast<size_t>(n + tail));
    // The first frame is the info tag; fill it in now that the totals are known.
    std::vector<uint8_t> tag(4096);
    size_t tagSize = lame_get_lametag_frame(g, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag.begin(), tag.begin() + tagSize, out.begin());
    lame_close(g);
    return out;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Best correlation of `got` against `want` (same channel count) over small alignment offsets;
// 1 means identical up to gain.
inline double bestCorrelation(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int channels,
                              int maxShift) {
    double best = -1;
    int64_t frames = static_cast<int64_t>(std::min(want.size(), got.size()) / channels) - maxShift;
    for (int shift = 0; shift <= maxShift; ++shift) {
        double xy = 0, xx = 0, yy = 0;
        for (int64_t i = 0; i < frames * channels; ++i) {
            double x = want[i], y = got[i + shift * channels];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

}  // namespace vz::testaudio
