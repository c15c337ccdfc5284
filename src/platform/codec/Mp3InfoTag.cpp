#include "platform/codec/Mp3InfoTag.h"

#include <array>
#include <cmath>
#include <cstring>

#include "platform/codec/Mp3FrameHeader.h"

namespace vz::platform {

namespace {

constexpr uint32_t kFramesFlag = 1, kBytesFlag = 2, kTocFlag = 4, kQualityFlag = 8;
constexpr int kTocEntries = 100;
// Offsets within the LAME extension.
constexpr size_t kDelayPadding = 21, kMusicLength = 28, kMusicCrc = 32, kTagCrc = 34, kLameSize = 36;

constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Bits are taken lowest first, so 0xa001 is the polynomial in reflected form.
        for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ 0xa001u : c >> 1;
        t[i] = static_cast<uint16_t>(c);
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();
// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight bytes are
// taken in one step (the CRC of a whole song's frames is on the export's critical path).
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    t[0] = kCrcTable;
    for (size_t k = 1; k < t.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ kCrcTable[t[k - 1][i] & 0xff]);
    return t;
}
constexpr CrcTables kCrcTables = makeCrcTables();

// The tag's integers are big-endian, so they are read and written byte by byte whatever the host's
// order.
uint32_t get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// The seek table as LAME keeps it: running bit-rate sums sampled every `want` frames into a bag
// of 400, halved (and `want` doubled) whenever it fills; entry i is the sum at i percent of the
// bag, as a fraction of the total, in 1/256.
void fillSeekTable(const std::vector<int>& kbps, uint8_t* toc) {
    constexpr int kBag = 400;
    std::array<int, kBag> bag{};
    int want = 1, pos = 0, seen = 0, sum = 0;
    for (int k : kbps) {
        sum += k;
        if (++seen < want) continue;
        if (pos < kBag) {
            bag[static_cast<size_t>(pos++)] = sum;
            seen = 0;
        }
        if (pos == kBag) {
            // Keeps the odd entries, each the sum at the end of a pair. After 400 frames, entries
            // 1, 3 ... 399 move to 0 ... 199, entry i then covers 2 * (i + 1) frames, and sampling
            // goes on every second frame.
            for (int i = 1; i < kBag; i += 2) bag[static_cast<size_t>(i / 2)] = bag[static_cast<size_t>(i)];
            want *= 2;
            pos /= 2;
        }
    }
    toc[0] = 0;
    // Without frames there is no total to divide by; the other entries keep what the tag held.
    if (pos <= 0) return;
    for (int i = 1; i < kTocEntries; ++i) {
        const float at = static_cast<float>(i) / static_cast<float>(kTocEntries);
        // With 200 equal frames, entry 50 reads bag[100], the sum of 101 frames, and becomes 256 *
        // 101 / 200 = 129.
        int index = static_cast<int>(std::floor(at * static_cast<float>(pos)));
        if (index > pos - 1) index = pos - 1;
        const auto act = static_cast<float>(bag[static_cast<size_t>(index)]);
        const auto total = static_cast<float>(sum);
        int point = static_cast<int>(256.0 * act / total);
        // A sample equal to the total gives 256, which does not fit a byte; a stream of one frame
        // does this.
        if (point > 255) point = 255;
        toc[i] = static_cast<uint8_t>(point);
    }
}

}  // namespace

uint16_t Mp3InfoTag::crc16(std::span<const uint8_t> bytes, uint16_t crc) {
    uint32_t c = crc;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    const auto& t = kCrcTables;
    // The running CRC is 16 bits wide, so it mixes into the first two bytes only. The first byte
    // has seven more behind it and so uses table 7, the last uses table 0. The byte loop below
    // takes the remainder, so the result does not depend on where the spans are split.
    for (; n >= 8; n -= 8, p += 8)
        c = t[7][(c ^ p[0]) & 0xff] ^ t[6][((c >> 8) ^ p[1]) & 0xff] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    for (; n > 0; --n, ++p) c = (c >> 8) ^ kCrcTable[(c ^ *p) & 0xff];
    return static_cast<uint16_t>(c);
}

Result<void> Mp3InfoTag::rewrite(std::span<uint8_t> tag, const Stream& stream) {
    const auto header = Mp3FrameHeader::parse(tag);
    if (!header || header->length != tag.size()) {
        return Failure::of("MP3 encoder: the info tag is not one whole frame");
    }
    uint8_t* xing = tag.data() + 4 + header->sideInfoSize;
    const size_t xingAt = static_cast<size_t>(xing - tag.data());
    if (xingAt + 8 > tag.size() || (std::memcmp(xing, "Xing", 4) != 0 && std::memcmp(xing, "Info", 4) != 0)) {
        return Failure::of("MP3 encoder: the first frame holds no Xing/Info header");
    }
    const uint32_t flags = get32(xing + 4);
    size_t at = xingAt + 8;
    auto field = [&](uint32_t flag, size_t size) -> uint8_t* {
        if (!(flags & flag)) return nullptr;
        uint8_t* p = tag.data() + at;
        at += size;
        return p;
    };
    uint8_t* frames = field(kFramesFlag, 4);
    uint8_t* bytes = field(kBytesFlag, 4);
    uint8_t* toc = field(kTocFlag, kTocEntries);
    field(kQualityFlag, 4);
    uint8_t* lame = tag.data() + at;
    if (at + kLameSize > tag.size() || std::memcmp(lame, "LAME", 4) != 0) {
        return Failure::of("MP3 encoder: the info tag has no LAME extension");
    }

    const auto frameCount = static_cast<int64_t>(stream.frameKbps.size());
    const int64_t padding = frameCount * stream.samplesPerFrame - stream.encoderDelay - stream.inputFrames;
    if (padding < 0 || padding > 0xfff || stream.encoderDelay < 0 || stream.encoderDelay > 0xfff) {
        return Failure::of("MP3 encoder: the joined stream does not cover its input");
    }
    const uint64_t fileBytes = tag.size() + stream.audioBytes;
    if (fileBytes > 0xffffffffu) {
        return Failure::of("MP3 encoder: the stream is too long for its info tag");
    }

    Mp3FrameHeader::setModeExtension(tag.data(), stream.lastModeExtension);
    if (frames) put32(frames, static_cast<uint32_t>(frameCount));
    if (bytes) put32(bytes, static_cast<uint32_t>(fileBytes));
    if (toc) fillSeekTable(stream.frameKbps, toc);
    lame[kDelayPadding] = static_cast<uint8_t>(stream.encoderDelay >> 4);
    lame[kDelayPadding + 1] = static_cast<uint8_t>(((stream.encoderDelay & 0xf) << 4) | (padding >> 8));
    lame[kDelayPadding + 2] = static_cast<uint8_t>(padding & 0xff);
    put32(lame + kMusicLength, static_cast<uint32_t>(fileBytes));
    put16(lame + kMusicCrc, stream.audioCrc);
    const size_t crcSpan = static_cast<size_t>(lame - tag.data()) + kTagCrc;
    put16(lame + kTagCrc, crc16(tag.first(crcSpan)));
    return {};
}

}  // namespace vz::platform
