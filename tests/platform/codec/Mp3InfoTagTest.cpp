// The info tag's CRC-16 (the LAME tag's music and tag CRCs): the standard check value, and the
// same value however the bytes are cut into pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "platform/codec/Mp3InfoTag.h"

using vz::platform::Mp3InfoTag;

namespace {

// One byte at a time, as the CRC is defined (polynomial 0x8005, reflected, initial value 0).
uint16_t bitwise(std::span<const uint8_t> bytes, uint16_t crc) {
    uint32_t c = crc;
    for (uint8_t b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ 0xa001u : c >> 1;
    }
    return static_cast<uint16_t>(c);
}

TEST(Mp3InfoTagCrc, IsCrc16ArcInAnyPieces) {
    const std::string_view check = "123456789";
    EXPECT_EQ(Mp3InfoTag::crc16({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xbb3d);

    std::vector<uint8_t> bytes(5000);
    std::mt19937 rng(7);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const std::span<const uint8_t> all(bytes);
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 4990}) {
        for (size_t start : {0, 1, 3}) {
            const auto part = all.subspan(start, length);
            EXPECT_EQ(Mp3InfoTag::crc16(part, 0x1234), bitwise(part, 0x1234)) << length << " from " << start;
        }
    }
    // Continued over pieces of odd lengths: the CRC of the whole.
    uint16_t pieces = 0;
    for (size_t at = 0, step = 1; at < all.size(); at += step, step = step * 3 % 37 + 1)
        pieces = Mp3InfoTag::crc16(all.subspan(at, std::min(step, all.size() - at)), pieces);
    EXPECT_EQ(pieces, bitwise(all, 0));
}

}  // namespace
