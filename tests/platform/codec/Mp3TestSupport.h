#pragma once
// Shared by the MP3 encoder tests: a test signal with the material that makes segment joins
// hard (tones, sweeps, noise bursts, drums, quiet passages, digital silence), WAV files of the
// app's format, a single-pass LAME encode to compare with, and a libmpg123 file decode.
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/codec/WavHeader.h"
#include "platform/core/OutputFile.h"

namespace vz::testaudio {

// Interleaved stereo at 44100 Hz, `frames` long; the material changes every few seconds.
// Without noise the signal is one an encoder reproduces closely, for sample-by-sample checks.
inline std::vector<int16_t> varied(int64_t frames, uint32_t seed = 7, bool withNoise = true) {
    std::vector<int16_t> s(static_cast<size_t>(frames * 2));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double rate = 44100.0;
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const int part = static_cast<int>(t / 3.0) % 6;
        const double beat = std::fmod(t, 0.5);
        double l = 0, r = 0;
        switch (part) {
            case 0:  // tones
                l = 0.4 * std::sin(2 * M_PI * 440 * t);
                r = 0.3 * std::sin(2 * M_PI * 659.25 * t);
                break;
            case 1: {  // sweep
                const double ph = 2 * M_PI * (100 * t + 900 * t * t);
                l = 0.5 * std::sin(ph);
                r = 0.5 * std::cos(ph);
                break;
            }
            case 2:  // noise bursts
                if (!withNoise) break;
                l = beat < 0.12 ? 0.6 * noise(rng) : 0.0;
                r = beat < 0.2 ? 0.4 * noise(rng) : 0.01 * noise(rng);
                break;
            case 3: {  // kick and hats
                const double kick = 0.9 * std::exp(-beat * 18) *
                                    std::sin(2 * M_PI * 55 * beat * (1 + 2 * std::exp(-beat * 30)));
                const double hat = withNoise && std::fmod(t, 0.25) < 0.02 ? 0.25 * noise(rng) : 0.0;
                l = kick + hat;
                r = kick - hat;
                break;
            }
            case 4:  // quiet passage, about -60 dBFS
                l = 0.001 * std::sin(2 * M_PI * 220 * t);
                r = 0.001 * std::sin(2 * M_PI * 330 * t);
                break;
            default:  // digital silence
                break;
        }
        s[static_cast<size_t>(2 * f)] = static_cast<int16_t>(std::lround(std::clamp(l, -1.0, 1.0) * 32767));
        s[static_cast<size_t>(2 * f + 1)] =
            static_cast<int16_t>(std::lround(std::clamp(r, -1.0, 1.0) * 32767));
    }
    return s;
}

// Interleaved stereo at 44100 Hz, 30 to 60 s long: a tone with noise whose level jumps at random
// (0.25 to 3.25 s apart) between digital silence, about -70 dBFS, -26 dBFS and near full scale.
// Such jumps keep an encoder's state (its adaptive hearing threshold) apart from a single pass's
// for longer than the usual pre-roll.
inline std::vector<int16_t> levelJumps(uint32_t seed) {
    std::mt19937 rng(seed);
    const int64_t frames = int64_t{44100} * (30 + rng() % 30) + rng() % 1152;
    std::vector<int16_t> s(static_cast<size_t>(frames * 2));
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double amp = 0.5;
    int64_t next = 0;
    for (int64_t f = 0; f < frames; ++f) {
        if (f >= next) {
            const int kind = static_cast<int>(rng() % 4);
            amp = kind == 0 ? 0.0 : kind == 1 ? 0.0003 : kind == 2 ? 0.8 : 0.05;
            next = f + 44100 / 4 + rng() % (44100 * 3);
        }
        const double t = static_cast<double>(f) / 44100.0;
        const double v = amp * (0.6 * std::sin(2 * M_PI * 330 * t) + 0.4 * noise(rng));
        s[static_cast<size_t>(2 * f)] = static_cast<int16_t>(std::lround(v * 32767));
        s[static_cast<size_t>(2 * f + 1)] = static_cast<int16_t>(std::lround(v * 0.7 * 32767));
    }
    return s;
}

// A WAV file of the app's format holding `pcm` (interleaved, `channels` per frame).
inline bool writeWav(const std::string& path, const std::vector<int16_t>& pcm, int rate = 44100,
                     int channels = 2) {
    platform::WavHeader h;
    h.sampleRate = rate;
    h.channels = channels;
    h.dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    platform::OutputFile out;
    return out.open(path) && out.write(h.bytes()) && out.write(pcm.data(), pcm.size() * 2) && out.close();
}

// What LAME itself writes for `pcm` in one pass: preset 256, bit reservoir off, its info tag
// written into the first frame by lame_mp3_tags_fid.
inline std::vector<uint8_t> lameSinglePass(const std::vector<int16_t>& pcm, int rate = 44100) {
    lame_global_flags* g = lame_init();
    lame_set_in_samplerate(g, rate);
    lame_set_num_channels(g, 2);
    lame_set_preset(g, 256);
    lame_set_disable_reservoir(g, 1);
    EXPECT_GE(lame_init_params(g), 0);
    std::FILE* f = std::tmpfile();
    const int frames = static_cast<int>(pcm.size() / 2);
    std::vector<uint8_t> buf(static_cast<size_t>(frames) * 5 / 4 + 7200);
    const int n = lame_encode_buffer_interleaved(g, const_cast<short*>(pcm.data()), frames, buf.data(),
                                                 static_cast<int>(buf.size()));
    std::fwrite(buf.data(), 1, static_cast<size_t>(n), f);
    const int tail = lame_encode_flush(g, buf.data(), static_cast<int>(buf.size()));
    std::fwrite(buf.data(), 1, static_cast<size_t>(tail), f);
    lame_mp3_tags_fid(g, f);
    lame_close(g);
    std::fseek(f, 0, SEEK_END);
    std::vector<uint8_t> out(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

// The fields of the LAME info tag at the start of `file` (Xing header with frames, bytes, seek
// table and quality, then the LAME extension), read at their fixed places for MPEG-1 stereo.
struct InfoTagFields {
    bool found = false;
    uint32_t frames = 0, bytes = 0, musicLength = 0;
    int delay = 0, padding = 0;
    uint16_t musicCrc = 0, tagCrc = 0;
    size_t tagSize = 0;
};

inline InfoTagFields readInfoTag(const std::vector<uint8_t>& file) {
    InfoTagFields t;
    constexpr size_t xing = 4 + 32, lame = xing + 8 + 4 + 4 + 100 + 4;
    if (file.size() < lame + 36 ||
        (std::memcmp(file.data() + xing, "Xing", 4) != 0 &&
         std::memcmp(file.data() + xing, "Info", 4) != 0) ||
        std::memcmp(file.data() + lame, "LAME", 4) != 0)
        return t;
    auto be32 = [&](size_t at) {
        return (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) | (uint32_t{file[at + 2]} << 8) |
               uint32_t{file[at + 3]};
    };
    auto be16 = [&](size_t at) { return static_cast<uint16_t>((file[at] << 8) | file[at + 1]); };
    t.found = true;
    t.frames = be32(xing + 8);
    t.bytes = be32(xing + 12);
    t.delay = (file[lame + 21] << 4) | (file[lame + 22] >> 4);
    t.padding = ((file[lame + 22] & 0xf) << 8) | file[lame + 23];
    t.musicLength = be32(lame + 28);
    t.musicCrc = be16(lame + 32);
    t.tagCrc = be16(lame + 34);
    // The tag frame's length from its header (MPEG-1 Layer III).
    static constexpr int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int rates[4] = {44100, 48000, 32000, 1};
    t.tagSize =
        static_cast<size_t>(144000 * kbps[file[2] >> 4] / rates[(file[2] >> 2) & 3]) + ((file[2] >> 1) & 1);
    return t;
}

// CRC-16 of the LAME tag (polynomial 0x8005, reflected), bit by bit.
inline uint16_t lameCrc16(const uint8_t* p, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xa001) : crc >> 1;
    }
    return crc;
}

struct Mp3Decoded {
    std::vector<int16_t> pcm;  // interleaved
    int rate = 0;
    int channels = 0;
    std::string error;
    int64_t frames() const { return channels ? static_cast<int64_t>(pcm.size()) / channels : 0; }
};

// The whole file decoded by libmpg123 with its defaults (gapless: the LAME tag's delay and
// padding are trimmed).
inline Mp3Decoded decodeMp3File(const std::string& path) {
    Mp3Decoded d;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        d.error = "mpg123_new failed";
        return d;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_format(h, 48000, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_format(h, 32000, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path.c_str()) != MPG123_OK) {
        d.error = mpg123_strerror(h);
        mpg123_delete(h);
        return d;
    }
    long rate = 0;
    int channels = 0, enc = 0;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t got = 0;
        const int rc = mpg123_read(h, buf.data(), buf.size(), &got);
        if (rc == MPG123_NEW_FORMAT) {
            mpg123_getformat(h, &rate, &channels, &enc);
            continue;
        }
        const auto* s = reinterpret_cast<const int16_t*>(buf.data());
        d.pcm.insert(d.pcm.end(), s, s + got / 2);
        if (rc == MPG123_DONE) break;
        if (rc != MPG123_OK) {
            d.error = mpg123_strerror(h);
            break;
        }
    }
    d.rate = static_cast<int>(rate);
    d.channels = channels;
    mpg123_close(h);
    mpg123_delete(h);
    return d;
}

// Signal-to-noise ratio of `got` against `want` in dB over [from, to) frames (stereo).
inline double snrDb(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int64_t from,
                    int64_t to) {
    double sig = 0, err = 0;
    for (int64_t i = 2 * from; i < 2 * to; ++i) {
        const double w = want[static_cast<size_t>(i)], g = got[static_cast<size_t>(i)];
        sig += w * w;
        err += (w - g) * (w - g);
    }
    if (err == 0) return 200.0;
    return 10.0 * std::log10(sig / err);
}

}  // namespace vz::testaudio
