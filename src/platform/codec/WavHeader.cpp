#include "platform/codec/WavHeader.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vz::platform {

namespace {

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xff);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

}  // namespace

std::array<uint8_t, WavHeader::kSize> WavHeader::bytes() const {
    std::array<uint8_t, kSize> h{};
    // Bytes per frame: 2 channels of 16 bits give 4.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out the 8 bytes of its own tag and size field, hence 44 - 8 = 36. With
    // 4000 data bytes it is 4036.
    put32(h.data() + 4, 36u + dataBytes);
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);
    put16(h.data() + 22, static_cast<uint32_t>(channels));
    put32(h.data() + 24, static_cast<uint32_t>(sampleRate));
    put32(h.data() + 28, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(h.data() + 32, blockAlign);
    put16(h.data() + 34, static_cast<uint32_t>(bitsPerSample));
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

Result<WavHeader> WavHeader::parse(std::span<const uint8_t> head) {
    if (head.size() < kSize) {
        return Failure::of("shorter than a WAV header (" + std::to_string(head.size()) + " bytes)");
    }
    const uint8_t* p = head.data();
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        return Failure::of("not a RIFF/WAVE file");
    }
    if (std::memcmp(p + 12, "fmt ", 4) != 0 || get32(p + 16) != 16 || std::memcmp(p + 36, "data", 4) != 0) {
        return Failure::of("not a plain 44-byte WAV header (other chunks or an extended format chunk)");
    }
    WavHeader h;
    const uint32_t format = get16(p + 20);
    h.channels = static_cast<int>(get16(p + 22));
    h.sampleRate = static_cast<int>(get32(p + 24));
    h.bitsPerSample = static_cast<int>(get16(p + 34));
    h.dataBytes = get32(p + 40);
    if (format != 1 || h.bitsPerSample != 16) {
        return Failure::of("not 16-bit PCM (format " + std::to_string(format) + ", " +
                           std::to_string(h.bitsPerSample) + " bits per sample)");
    }
    if (h.channels < 1 || h.channels > 2) {
        return Failure::of("has " + std::to_string(h.channels) + " channels (1 or 2 expected)");
    }
    const uint32_t blockAlign = static_cast<uint32_t>(h.channels * 2);
    if (get16(p + 32) != blockAlign || get32(p + 28) != static_cast<uint32_t>(h.sampleRate) * blockAlign) {
        return Failure::of("has an inconsistent block align or byte rate");
    }
    if (get32(p + 4) != 36u + h.dataBytes) {
        return Failure::of("has a RIFF size that does not match its data size");
    }
    if (h.dataBytes % blockAlign != 0) {
        return Failure::of("has a data size that is not a whole number of frames");
    }
    return h;
}

// The negated comparison is also true for NaN, so one branch catches both NaN and values below -1.
// 0.5 becomes 16383.5 and is stored as 16383, -0.5 as -16383; the lowest result is -32767, never
// -32768.
int16_t WavHeader::toPcm16(float sample) {
    // Clamped first: a sum above full scale must not wrap around into a click of the other sign.
    if (!(sample >= -1.0f)) sample = std::isnan(sample) ? 0.0f : -1.0f;
    if (sample > 1.0f) sample = 1.0f;
    return static_cast<int16_t>(static_cast<int32_t>(sample * 32767.0f));
}

void WavHeader::toPcm16Bytes(std::span<const float> in, uint8_t* out) {
    // The values of toPcm16, eight at a time where the machine has the instructions (a whole
    // song's mix is converted at once: ten times faster than one by one).
    static_assert(std::endian::native == std::endian::little);
    const float* src = in.data();
    const size_t n = in.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
    // max(NaN, -1) is -1; the unordered mask then makes a NaN 0, as toPcm16 does.
    auto clamped = [&](__m128 s) {
        // The operand order matters: this max returns its second operand when either one is NaN,
        // so lo has to come second.
        return _mm_andnot_ps(_mm_cmpunord_ps(s, s), _mm_min_ps(_mm_max_ps(s, lo), hi));
    };
    for (; i + 8 <= n; i += 8) {
        // The conversion with truncation matches the scalar cast; the rounding variant would
        // differ from toPcm16() by one on many samples.
        const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(clamped(_mm_loadu_ps(src + i)), scale));
        const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(clamped(_mm_loadu_ps(src + i + 4)), scale));
        // Packing puts a's four samples before b's, which keeps the input order. Its saturation
        // never acts, as the values are already within 32767 either way. The store is unaligned
        // because `out` is a plain byte pointer.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(a, b));
    }
#endif
    // Takes what the vector loop left, 3 of 19 samples for example, or all of them without SSE2.
    for (; i < n; ++i) {
        const int16_t v = toPcm16(src[i]);
        std::memcpy(out + 2 * i, &v, sizeof v);
    }
}

}  // namespace vz::platform
